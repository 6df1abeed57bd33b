#include "platform/prefs/preferences_store.h"

#include "platform/log/logger.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

bool writePrivateFile(const QString &path, const QByteArray &data, QString *error)
{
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

std::shared_ptr<PreferencesStore> PreferencesStore::open(const QString &filePath, QString *error)
{
    std::shared_ptr<PreferencesStore> store(new PreferencesStore(filePath));
    QFile file(filePath);
    if (!file.exists())
        return store;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return nullptr;
    }
    const QByteArray data = file.readAll();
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
    // A real that holds a whole number still reads as an integer.
    const double d = v.toDouble();
    if (d != double(qint64(d)))
        return std::nullopt;
    return qint64(d);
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
    m_values.insert(key, value);
    return save();
}

bool PreferencesStore::save()
{
    QString error;
    if (writePrivateFile(m_filePath, QJsonDocument(m_values).toJson(QJsonDocument::Indented),
                         &error))
        return true;
    // Only the path and the reason: values may be private.
    logError(u"Preferences not saved to %1: %2"_s.arg(m_filePath, error));
    return false;
}

} // namespace kv
