#include "platform/prefs/preferences_store.h"

#include "platform/log/logger.h"
#include "platform/number/exact_integer.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QFileInfo info(path);
    // A link is not followed (it may lead to a device), and only a regular file is opened: a
    // FIFO would block the read for ever.
    if (info.isSymLink())
        return fail(u"%1 is a link, not a file"_s.arg(path));
    if (!info.exists())
        return fail(u"%1 does not exist"_s.arg(path));
    if (!info.isFile())
        return fail(u"%1 is not a regular file"_s.arg(path));
    if (info.size() > maxBytes)
        return fail(u"%1 is larger than %2 bytes"_s.arg(path).arg(maxBytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    if (file.isSequential())
        return fail(u"%1 is not a regular file"_s.arg(path));
    QByteArray data = file.read(maxBytes + 1);
    if (data.size() > maxBytes)
        return fail(u"%1 is larger than %2 bytes"_s.arg(path).arg(maxBytes));
    return data;
}

namespace {

// QSaveFile writes through a link to its target, and into a FIFO or device as it stands, so
// whatever is not a regular file at the path is replaced: the data goes to a fresh file beside
// it, which is then renamed over the link or special file in one step.
bool replaceSpecialFile(const QString &path, const QByteArray &data, QString *error)
{
    const QString fresh = path + u".new"_s;
    QFile::remove(fresh);
    if (!writePrivateFile(fresh, data, error))
        return false;
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(fresh.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), code);
    if (code) {
        QFile::remove(fresh);
        if (error)
            *error = QString::fromStdString(code.message());
        return false;
    }
    logWarning(u"%1 was a link or a special file; replaced by a file of its own"_s.arg(path));
    return true;
}

} // namespace

bool writePrivateFile(const QString &path, const QByteArray &data, QString *error)
{
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isFile() && !info.isDir()))
        return replaceSpecialFile(path, data, error);
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    // Restrict the temporary file before any byte lands in it, so the content is never
    // readable by others, not even for the moment before the rename.
    ok = ok && file.setPermissions(ownerOnly);
    ok = ok && file.write(data) == data.size();
    if (!ok) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

namespace {
// The writers of the process, so that a store opened on a file reads what another store of it
// has yet to write. Never destroyed: stores held by statics go after it would.
struct WriterList
{
    std::mutex mutex;
    QList<PreferencesStore::Writer *> writers;
};
WriterList &writerList()
{
    static auto *list = new WriterList;
    return *list;
}
} // namespace

// The store's writing thread, started with the first write: it writes the latest content asked
// for, so contents asked for while a write is under way go as one.
class PreferencesStore::Writer
{
public:
    explicit Writer(QString path)
        : m_path(std::move(path))
    {
        const std::lock_guard lock(writerList().mutex);
        writerList().writers.append(this);
    }

    ~Writer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        // What was asked for is written first.
        if (m_thread.joinable())
            m_thread.join();
        const std::lock_guard lock(writerList().mutex);
        writerList().writers.removeOne(this);
    }

    void write(QByteArray data)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_pending = std::move(data);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_all();
    }

    bool finish()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return !m_pending && !m_writing; });
        return !m_failed;
    }

    bool failed()
    {
        const std::lock_guard lock(m_mutex);
        return m_failed;
    }

    static void finishWritesTo(const QString &path)
    {
        const std::lock_guard lock(writerList().mutex);
        for (Writer *writer : std::as_const(writerList().writers))
            if (writer->m_path == path)
                writer->finish();
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_pending || m_stop; });
            if (!m_pending)
                return;
            const QByteArray data = *std::exchange(m_pending, std::nullopt);
            m_writing = true;
            lock.unlock();
            QString error;
            const bool written = writePrivateFile(m_path, data, &error);
            // Only the path and the reason: values may be private.
            if (!written)
                logError(u"Preferences not saved to %1: %2"_s.arg(m_path, error));
            lock.lock();
            m_writing = false;
            m_failed = !written;
            m_done.notify_all();
        }
    }

    const QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::optional<QByteArray> m_pending;
    bool m_writing = false;
    bool m_failed = false;
    bool m_stop = false;
    std::thread m_thread;
};

PreferencesStore::PreferencesStore(QString filePath)
    : m_filePath(std::move(filePath))
    , m_writer(std::make_unique<Writer>(m_filePath))
{
}

PreferencesStore::~PreferencesStore() = default;

std::shared_ptr<PreferencesStore> PreferencesStore::open(const QString &filePath, QString *error)
{
    Writer::finishWritesTo(filePath);
    std::shared_ptr<PreferencesStore> store(new PreferencesStore(filePath));
    const QFileInfo info(filePath);
    if (!info.exists() && !info.isSymLink())
        return store;
    const std::optional<QByteArray> data = readRegularFile(filePath, maxFileBytes, error);
    if (!data)
        return nullptr;
    std::shared_ptr<PreferencesStore> read = fromJson(filePath, *data, error);
    if (read)
        read->m_matchesFile = true;
    return read;
}

std::shared_ptr<PreferencesStore> PreferencesStore::fromJson(const QString &filePath,
                                                             const QByteArray &data, QString *error)
{
    std::shared_ptr<PreferencesStore> store(new PreferencesStore(filePath));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString();
        return nullptr;
    }
    if (!doc.isObject()) {
        if (error)
            *error = u"not a JSON object"_s;
        return nullptr;
    }
    store->m_values = doc.object();
    return store;
}

std::shared_ptr<PreferencesStore> PreferencesStore::createEmpty(const QString &filePath)
{
    return std::shared_ptr<PreferencesStore>(new PreferencesStore(filePath));
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> PreferencesStore::getInt(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isDouble())
        return std::nullopt;
    const QVariant variant = v.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    // A real that holds a whole number still reads as an integer; 1e300 does not.
    return exactInteger(v.toDouble());
}

std::optional<double> PreferencesStore::getDouble(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

bool PreferencesStore::setBool(const QString &key, bool value)
{
    return setValue(key, value);
}
bool PreferencesStore::setInt(const QString &key, qint64 value)
{
    return setValue(key, value);
}
bool PreferencesStore::setDouble(const QString &key, double value)
{
    return setValue(key, value);
}
bool PreferencesStore::setString(const QString &key, const QString &value)
{
    return setValue(key, value);
}

bool PreferencesStore::remove(const QString &key)
{
    if (!m_values.contains(key))
        return true;
    m_values.remove(key);
    return save();
}

bool PreferencesStore::clear()
{
    m_values = {};
    return save();
}

bool PreferencesStore::setValue(const QString &key, const QJsonValue &value)
{
    // The same value again leaves the file as it is: start-up writes several settings that
    // rarely change, and every write waits for the disk.
    if (m_matchesFile && m_values.contains(key) && m_values.value(key) == value
        && !m_writer->failed())
        return true;
    m_values.insert(key, value);
    return save();
}

bool PreferencesStore::save()
{
    const bool written = !m_writer->failed();
    m_writer->write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    m_matchesFile = true;
    return written;
}

bool PreferencesStore::flush()
{
    return m_writer->finish();
}

} // namespace kv
