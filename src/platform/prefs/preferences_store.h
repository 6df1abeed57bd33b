#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QByteArray;

namespace kv {

// Key-value preferences kept as one JSON object in a file. Every change is written to the
// file, atomically and readable by the owner only, so a crash mid-write leaves the previous
// file whole. The writes go on a thread of the store's own (each waits for the disk, which
// held the interface for up to 150 ms): the latest values win, changes made while a write is
// under way go together in the next, and the store finishes its writes before it goes. A kill
// loses at most the changes of the write under way. Values are truth values, 64-bit integers,
// reals and texts; a value read as the wrong type counts as absent.
class PreferencesStore
{
public:
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore &) = delete;
    PreferencesStore &operator=(const PreferencesStore &) = delete;

    // Reads the file, once the writes that other stores of it have under way are done; a
    // missing file gives empty preferences. Returns null, with the reason in error, when the
    // file cannot be read or is not a JSON object.
    // Only a regular file of at most maxFileBytes is read: a link, a directory, a FIFO or a
    // device gives null with the reason.
    static std::shared_ptr<PreferencesStore> open(const QString &filePath,
                                                  QString *error = nullptr);
    // Preferences of filePath holding the JSON object `data` (null, with the reason, when it is
    // not one); nothing is written until the first change.
    static std::shared_ptr<PreferencesStore>
    fromJson(const QString &filePath, const QByteArray &data, QString *error = nullptr);
    static constexpr qint64 maxFileBytes = 16 * 1024 * 1024;
    // Preferences that start empty and are written to filePath on the first change,
    // whatever the file holds now.
    static std::shared_ptr<PreferencesStore> createEmpty(const QString &filePath);

    QString filePath() const { return m_filePath; }
    bool contains(const QString &key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }
    QJsonObject values() const { return m_values; }

    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    // Integers read as reals too.
    std::optional<double> getDouble(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;

    // Each returns false, with the change kept in memory (and written again with the next
    // change), when the last write of the file failed; flush() answers for this one.
    bool setBool(const QString &key, bool value);
    bool setInt(const QString &key, qint64 value);
    bool setDouble(const QString &key, double value);
    bool setString(const QString &key, const QString &value);
    bool remove(const QString &key);
    bool clear();

    // Waits until the writes asked for so far are done; false when the last one failed. For
    // the end of the program and for readers of the file itself.
    bool flush();

    class Writer; // the writing thread

private:
    explicit PreferencesStore(QString filePath);
    bool setValue(const QString &key, const QJsonValue &value);
    bool save();

    QString m_filePath;
    QJsonObject m_values;
    // Whether the file holds m_values, or will once the writes asked for are done: read from
    // it, or saved since.
    bool m_matchesFile = false;
    std::unique_ptr<Writer> m_writer;
};

// Replaces the file at path with data in one step (write beside, then rename); the file is
// readable and writable by its owner only. A link (or FIFO, or device) at the path is replaced
// by the file, never written through, and the log says so. False, with the reason in error,
// on failure.
bool writePrivateFile(const QString &path, const QByteArray &data, QString *error = nullptr);

// The content of a regular file of at most maxBytes; nullopt, with the reason, for a link, a
// directory, a FIFO, a device, a larger file or one that cannot be read.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes,
                                          QString *error = nullptr);

} // namespace kv
