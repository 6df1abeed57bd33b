#include "models/json_io.h"

#include <QCborValue>
#include <QJsonDocument>
#include <QLocale>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

// Qt's own view of a parsed document: the keys are compared where they stand.
#include <QtCore/private/qcborvalue_p.h>
#include <QtCore/private/qjson_p.h>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

const JsonNode &nullNode()
{
    static const JsonNode node;
    return node;
}

void writeString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void writeDouble(QByteArray &out, double d)
{
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// ---- JsonList ----

JsonList &JsonList::append(JsonNode value)
{
    m_items.push_back(std::move(value));
    return *this;
}

// Out of line: the element type is incomplete where the classes are declared.
qsizetype JsonList::size() const
{
    return qsizetype(m_items.size());
}

qsizetype JsonMap::size() const
{
    return qsizetype(m_members.size());
}

const JsonNode &JsonList::at(qsizetype i) const
{
    return m_items.at(size_t(i));
}

QJsonArray JsonList::toArray() const
{
    QJsonArray array;
    for (const JsonNode &n : m_items)
        array.append(n.toValue());
    return array;
}

bool JsonList::operator==(const JsonList &other) const
{
    return m_items == other.m_items;
}

// ---- JsonMap ----

JsonMap &JsonMap::insert(const QString &key, JsonNode value)
{
    for (auto &[k, v] : m_members) {
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    }
    m_members.emplace_back(key, std::move(value));
    return *this;
}

bool JsonMap::contains(const QString &key) const
{
    for (const auto &m : m_members) {
        if (m.first == key)
            return true;
    }
    return false;
}

const JsonNode &JsonMap::value(const QString &key) const
{
    for (const auto &m : m_members) {
        if (m.first == key)
            return m.second;
    }
    return nullNode();
}

QStringList JsonMap::keys() const
{
    QStringList keys;
    keys.reserve(size());
    for (const auto &m : m_members)
        keys.append(m.first);
    return keys;
}

QJsonObject JsonMap::toObject() const
{
    QJsonObject obj;
    for (const auto &[k, v] : m_members)
        obj.insert(k, v.toValue());
    return obj;
}

QByteArray JsonMap::toJson() const
{
    QByteArray out;
    out.reserve(256);
    writeTo(out);
    return out;
}

void JsonMap::writeTo(QByteArray &out) const
{
    out += '{';
    bool first = true;
    for (const auto &[k, v] : m_members) {
        if (!first)
            out += ',';
        first = false;
        writeString(out, k);
        out += ':';
        v.writeTo(out);
    }
    out += '}';
}

bool JsonMap::operator==(const JsonMap &other) const
{
    return m_members == other.m_members;
}

// ---- JsonNode ----

JsonNode::JsonNode(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    case QJsonValue::Bool:
        m_v = v.toBool();
        break;
    case QJsonValue::String:
        m_v = v.toString();
        break;
    default:
        m_v = v;
    }
}

const JsonMap &JsonNode::map() const
{
    static const JsonMap empty;
    const auto *m = std::get_if<JsonMap>(&m_v);
    return m ? *m : empty;
}

const JsonList &JsonNode::list() const
{
    static const JsonList empty;
    const auto *l = std::get_if<JsonList>(&m_v);
    return l ? *l : empty;
}

QJsonValue JsonNode::toValue() const
{
    struct Visitor
    {
        QJsonValue operator()(std::monostate) const { return QJsonValue(QJsonValue::Null); }
        QJsonValue operator()(bool b) const { return b; }
        QJsonValue operator()(qint64 i) const { return i; }
        QJsonValue operator()(double d) const { return d; }
        QJsonValue operator()(const QString &s) const { return s; }
        QJsonValue operator()(const JsonList &l) const { return l.toArray(); }
        QJsonValue operator()(const JsonMap &m) const { return m.toObject(); }
        QJsonValue operator()(const QJsonValue &v) const { return v; }
    };
    return std::visit(Visitor {}, m_v);
}

void JsonNode::writeTo(QByteArray &out) const
{
    switch (m_v.index()) {
    case 0:
        out += "null";
        break;
    case 1:
        out += std::get<bool>(m_v) ? "true" : "false";
        break;
    case 2:
        out += QByteArray::number(std::get<qint64>(m_v));
        break;
    case 3:
        writeDouble(out, std::get<double>(m_v));
        break;
    case 4:
        writeString(out, std::get<QString>(m_v));
        break;
    case 5: {
        const JsonList &l = std::get<JsonList>(m_v);
        out += '[';
        for (qsizetype i = 0; i < l.size(); ++i) {
            if (i)
                out += ',';
            l.at(i).writeTo(out);
        }
        out += ']';
        break;
    }
    case 6:
        std::get<JsonMap>(m_v).writeTo(out);
        break;
    case 7: {
        const QJsonValue &v = std::get<QJsonValue>(m_v);
        if (v.isObject())
            out += QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
        else if (v.isArray())
            out += QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
        else if (v.isDouble()) {
            const qint64 i = v.toInteger(std::numeric_limits<qint64>::min());
            if (i != std::numeric_limits<qint64>::min() || v.toDouble() == double(i))
                out += QByteArray::number(i);
            else
                writeDouble(out, v.toDouble());
        } else
            out += "null";
        break;
    }
    }
}

bool JsonNode::operator==(const JsonNode &other) const
{
    return m_v == other.m_v;
}

// ---- Dates ----

QString isoTextUtc(const DateTime &dt)
{
    if (!dt.isValid())
        return {};
    const QDateTime utc = dt.toQDateTime().toUTC();
    const DateTime asUtc(utc.date(),
                         qint64(utc.time().msecsSinceStartOfDay()) * 1000 + dt.microsecond());
    return asUtc.toIso() + u'Z';
}

namespace {
// The value of `count` digits at `at`, or -1.
int digitsAt(QStringView text, qsizetype at, qsizetype count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}
} // namespace

std::optional<DateTime> dateFromIso(QStringView text)
{
    // YYYY-MM-DDTHH:MM:SS with an optional fraction of up to 9 digits, or a day alone; anything
    // else (a zone, another short form, a sign) goes the long way.
    const qsizetype n = text.size();
    // A day alone (the readers' default "2000-01-01") is midnight of that day.
    if (n == 10 && text[4] == u'-' && text[7] == u'-') {
        const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2);
        const int day = digitsAt(text, 8, 2);
        if (year < 0 || month < 0 || day < 0)
            return DateTime::fromIso(text);
        const QDate date(year, month, day);
        if (!date.isValid())
            return std::nullopt;
        return DateTime(date, 0);
    }
    if (n < 19 || text[4] != u'-' || text[7] != u'-' || (text[10] != u'T' && text[10] != u' ')
        || text[13] != u':' || text[16] != u':' || (n > 19 && text[19] != u'.') || n == 20
        || n > 29)
        return DateTime::fromIso(text);
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    int micros = 0;
    for (qsizetype i = 20; i < 26; ++i) {
        const int d = i < n ? digitsAt(text, i, 1) : 0;
        if (d < 0)
            return DateTime::fromIso(text);
        micros = micros * 10 + d;
    }
    if (n > 26 && digitsAt(text, 26, n - 26) < 0)
        return DateTime::fromIso(text);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return DateTime::fromIso(text);
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return DateTime(date, ((qint64(hour) * 60 + minute) * 60 + second) * 1'000'000LL + micros);
}

JsonNode isoOrNull(const std::optional<DateTime> &dt)
{
    if (!dt)
        return nullptr;
    return dt->toIso();
}

// ---- JsonIn ----

// A reader asks its object for every key of its record, and QJsonObject::value is a binary
// search comparing texts of two encodings, which made most of the reading time. The objects
// of one record in a list have the same keys, so the keys of the last one are kept, with a
// table of their positions; an object whose keys equal them is read by position.
//
// The keys are compared where the parsed document holds them, through Qt's private view of
// its CBOR container (the only way to reach a key without making a QString of it): the
// public comparison made a value of every key and cost more than the search it replaced.
struct JsonKeyShape
{
    struct Slot
    {
        size_t hash = 0;
        qsizetype at = -1; // -1: empty
    };
    // A key the readers asked for, found by the address of its text: readers pass literals,
    // so each asks with the same address every time. The text is compared all the same, so
    // an address that comes back with another text only costs the search.
    struct Asked
    {
        const QChar *text = nullptr;
        QString key;
        qsizetype at = -1; // -1: not a key of this shape
    };
    static constexpr size_t askedSlots = 128;

    // The same for a reader's key and for a learned one held as US-ASCII bytes.
    static char16_t unit(QChar c) { return c.unicode(); }
    static char16_t unit(char c) { return char16_t(uchar(c)); }
    template<typename Text> static size_t keyHash(const Text &key)
    {
        size_t h = size_t(key.size());
        for (const auto c : key)
            h = h * 31 + unit(c);
        return h ^ (h >> 7);
    }
    static size_t addressSlot(const QChar *text)
    {
        return (size_t(quintptr(text) >> 1) * 0x9E3779B97F4A7C15ULL >> 57) & (askedSlots - 1);
    }

    const char16_t *record = nullptr;
    std::vector<QByteArray> keys; // US-ASCII, in object order
    std::vector<Slot> slots;
    std::vector<Asked> asked = std::vector<Asked>(askedSlots);
    size_t askedCount = 0;
    // The slots of `asked` in the order the readers asked for them. A reader asks for the same
    // keys in the same order from one object to the next, so the key after the last one it
    // asked for is tried first.
    std::vector<size_t> sequence;
    qint64 hits = 0;
    qint64 misses = 0;
    int readers = 0; // the readers now reading by it: it is learned again only when none is

    static const QCborContainerPrivate *containerOf(const QJsonObject &json)
    {
        return QJsonPrivate::Value::container(*json.constBegin());
    }

    // False when a key is not held as US-ASCII text (the shape is then not used).
    bool learn(const QJsonObject &json)
    {
        keys.clear();
        for (Asked &a : asked)
            a = Asked {};
        askedCount = 0;
        sequence.clear();
        size_t count = 8;
        while (count < size_t(json.size()) * 2)
            count *= 2;
        slots.assign(count, Slot {});
        const QCborContainerPrivate *c = containerOf(json);
        for (qsizetype k = 0; k < json.size(); ++k) {
            const QtCbor::Element &e = c->elements.at(2 * k);
            const QtCbor::ByteData *b = c->byteData(e);
            if (e.type != QCborValue::String || !(e.flags & QtCbor::Element::StringIsAscii) || !b) {
                keys.clear();
                return false;
            }
            keys.emplace_back(b->byte(), b->len);
            const size_t hash = keyHash(QByteArrayView(keys.back()));
            size_t i = hash & (count - 1);
            while (slots[i].at >= 0)
                i = (i + 1) & (count - 1);
            slots[i] = Slot {hash, k};
        }
        return true;
    }

    bool matches(const QJsonObject &json) const
    {
        if (keys.empty() || size_t(json.size()) != keys.size())
            return false;
        const QCborContainerPrivate *c = containerOf(json);
        for (size_t k = 0; k < keys.size(); ++k) {
            const QtCbor::Element &e = c->elements.at(qsizetype(2 * k));
            if (!(e.flags & QtCbor::Element::StringIsAscii))
                return false;
            const QtCbor::ByteData *b = c->byteData(e);
            if (!b || b->len != keys[k].size()
                || !sameBytes(b->byte(), keys[k].constData(), size_t(b->len)))
                return false;
        }
        return true;
    }

    // The position of a key, or -1.
    qsizetype search(const QString &key) const
    {
        const size_t mask = slots.size() - 1;
        const size_t hash = keyHash(key);
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot &slot = slots[i];
            if (slot.at < 0)
                return -1;
            if (slot.hash == hash && QLatin1StringView(keys[size_t(slot.at)]) == key)
                return slot.at;
        }
    }

    // Keys are short: two overlapping loads of eight bytes, or of four, compare most of them
    // whole, without a call.
    static bool sameBytes(const char *a, const char *b, size_t n)
    {
        const auto load8 = [](const char *p) {
            quint64 v;
            std::memcpy(&v, p, sizeof v);
            return v;
        };
        const auto load4 = [](const char *p) {
            quint32 v;
            std::memcpy(&v, p, sizeof v);
            return v;
        };
        if (n >= 8) {
            for (size_t i = 0; i + 8 < n; i += 8) {
                if (load8(a + i) != load8(b + i))
                    return false;
            }
            return load8(a + n - 8) == load8(b + n - 8);
        }
        if (n >= 4)
            return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
        for (size_t i = 0; i < n; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
    static bool sameText(const QString &known, const QString &key)
    {
        return known.size() == key.size()
            && sameBytes(reinterpret_cast<const char *>(known.constData()),
                         reinterpret_cast<const char *>(key.constData()),
                         size_t(key.size()) * sizeof(QChar));
    }

    // The position of a key, or -1; `*slot` is the slot of `asked` that holds it, when one does.
    qsizetype find(const QString &key, size_t *slot)
    {
        const QChar *text = key.constData();
        for (size_t i = addressSlot(text), n = 0; n < askedSlots;
             i = (i + 1) & (askedSlots - 1), ++n) {
            Asked &a = asked[i];
            if (a.text == text) {
                if (sameText(a.key, key)) {
                    *slot = i;
                    return a.at;
                }
                break;
            }
            if (!a.text) {
                const qsizetype at = search(key);
                // Three in four slots at most, so that a search ends at an empty one.
                if (askedCount < askedSlots * 3 / 4) {
                    // A text of its own: a copy of a key made by fromRawData would share
                    // the very buffer it is to be compared with.
                    a = Asked {text, QString(text, key.size()), at};
                    ++askedCount;
                    *slot = i;
                }
                return at;
            }
        }
        return search(key);
    }

    // The position of a key asked for by a reader that is at `*next` in the sequence; `*next`
    // moves past the key. A reader that skips a key or two still finds the ones after them.
    qsizetype findNext(const QString &key, size_t *next)
    {
        constexpr size_t lookAhead = 4;
        const QChar *text = key.constData();
        const size_t end = std::min(sequence.size(), *next + lookAhead);
        for (size_t j = *next; j < end; ++j) {
            const Asked &a = asked[sequence[j]];
            if (a.text == text) {
                if (!sameText(a.key, key))
                    break;
                *next = j + 1;
                return a.at;
            }
        }
        size_t slot = askedSlots;
        const qsizetype at = find(key, &slot);
        if (slot < askedSlots && *next == sequence.size() && sequence.size() < 4 * askedSlots) {
            sequence.push_back(slot);
            *next = sequence.size();
        }
        return at;
    }
};

namespace {
// Qt keeps its private layout only within one version: a library other than the one this was
// built against is read through its public interface alone.
bool readsInPlace()
{
    static const bool same = std::strcmp(qVersion(), QT_VERSION_STR) == 0;
    return same;
}

// Objects this small are searched as they are.
constexpr qsizetype shapeFrom = 4;
// A record whose objects keep changing their keys (more than one in four after the first
// sixteen changes) is searched as it is.
bool shapeWorthKeeping(const JsonKeyShape &shape)
{
    return shape.misses <= 16 || shape.misses * 4 <= shape.hits;
}

JsonKeyShape *shapeFor(const char16_t *record)
{
    thread_local std::vector<std::unique_ptr<JsonKeyShape>> shapes;
    for (const auto &shape : shapes) {
        if (shape->record == record)
            return shape.get();
    }
    if (shapes.size() >= 64)
        return nullptr;
    shapes.push_back(std::make_unique<JsonKeyShape>());
    shapes.back()->record = record;
    return shapes.back().get();
}
} // namespace

JsonIn::JsonIn(const QJsonObject &json, const char16_t *record)
    : m_json(json)
    , m_record(record)
{
    if (json.size() < shapeFrom || !readsInPlace())
        return;
    JsonKeyShape *shape = shapeFor(record);
    if (!shape || !shapeWorthKeeping(*shape))
        return;
    if (shape->matches(json)) {
        ++shape->hits;
    } else {
        // A nested object of the same record may not change the shape its parent reads by.
        if (shape->readers > 0)
            return;
        ++shape->misses;
        if (!shape->learn(json))
            return;
    }
    ++shape->readers;
    m_shape = shape;
}

JsonIn::~JsonIn()
{
    if (m_shape)
        --m_shape->readers;
}

// A value of the object being read. One found by its position is read where the document
// holds it: making a QJsonValue of it first cost as much as finding it, and reading it through
// Qt's public reference cost a call for its type and another for its value.
class JsonIn::Found
{
public:
    explicit Found(QJsonValue value)
        : m_value(std::move(value))
        , m_type(m_value->type())
    {
    }
    Found(const QJsonObject *object, qsizetype at)
        : m_object(object)
        , m_container(JsonKeyShape::containerOf(*object))
        , m_at(2 * at + 1)
        , m_type(jsonType(m_container->elements.at(m_at).type))
    {
    }
    static Found undefined() { return Found(QJsonValue::Undefined); }

    QJsonValue::Type type() const { return m_type; }
    bool isUndefined() const { return m_type == QJsonValue::Undefined; }
    bool isNull() const { return m_type == QJsonValue::Null; }
    bool isDouble() const { return m_type == QJsonValue::Double; }
    bool isString() const { return m_type == QJsonValue::String; }
    bool isBool() const { return m_type == QJsonValue::Bool; }
    bool isObject() const { return m_type == QJsonValue::Object; }
    bool isArray() const { return m_type == QJsonValue::Array; }
    double toDouble() const
    {
        if (!m_container)
            return m_value->toDouble();
        const QtCbor::Element &e = element();
        if (e.type == QCborValue::Integer)
            return double(e.value);
        return e.type == QCborValue::Double ? e.fpvalue() : 0.0;
    }
    qint64 toInteger(qint64 fallback) const
    {
        if (!m_container)
            return m_value->toInteger(fallback);
        const QtCbor::Element &e = element();
        if (e.type == QCborValue::Integer)
            return e.value;
        return ref().toInteger(fallback); // a double: Qt decides whether it is whole
    }
    bool toBool() const
    {
        return m_container ? element().type == QCborValue::True : m_value->toBool();
    }
    QString toString() const
    {
        if (!m_container)
            return m_value->toString();
        return m_type == QJsonValue::String ? m_container->stringAt(m_at) : QString();
    }
    // The date of a text value (none for another value or a text that is not a date), read
    // where the document holds the text.
    std::optional<DateTime> toDate() const
    {
        if (m_type != QJsonValue::String)
            return std::nullopt;
        if (m_container) {
            const QtCbor::Element &e = element();
            const QtCbor::ByteData *b = m_container->byteData(e);
            // A date's text is short: widened on the stack, it is read by the one parser.
            if (b && (e.flags & QtCbor::Element::StringIsAscii) && b->len <= 32) {
                char16_t text[32];
                const char *bytes = b->byte();
                for (qsizetype i = 0; i < b->len; ++i)
                    text[i] = char16_t(uchar(bytes[i]));
                return dateFromIso(QStringView(text, b->len));
            }
            if (b && (e.flags & QtCbor::Element::StringIsUtf16))
                return dateFromIso(b->asStringView());
        }
        return dateFromIso(toString());
    }
    QJsonObject toObject() const { return m_container ? ref().toObject() : m_value->toObject(); }
    QJsonArray toArray() const { return m_container ? ref().toArray() : m_value->toArray(); }
    QJsonValue value() const
    {
        if (m_container)
            return QJsonValue(ref());
        return m_value ? *m_value : QJsonValue(QJsonValue::Undefined);
    }

private:
    explicit Found(QJsonValue::Type type)
        : m_type(type)
    {
    }
    // The JSON type of a value of a document parsed from JSON text.
    static QJsonValue::Type jsonType(QCborValue::Type type)
    {
        switch (type) {
        case QCborValue::Integer:
        case QCborValue::Double:
            return QJsonValue::Double;
        case QCborValue::String:
            return QJsonValue::String;
        case QCborValue::False:
        case QCborValue::True:
            return QJsonValue::Bool;
        case QCborValue::Null:
            return QJsonValue::Null;
        case QCborValue::Array:
            return QJsonValue::Array;
        case QCborValue::Map:
            return QJsonValue::Object;
        default:
            return QJsonValue::Undefined;
        }
    }
    const QtCbor::Element &element() const { return m_container->elements.at(m_at); }
    QJsonValueConstRef ref() const { return *QJsonObject::const_iterator(m_object, m_at / 2); }

    const QJsonObject *m_object = nullptr;
    const QCborContainerPrivate *m_container = nullptr;
    qsizetype m_at = 0; // the value's element
    // Only a value searched for is held: a QJsonValue made for every key cost a call to make
    // and one to dispose of.
    std::optional<QJsonValue> m_value;
    QJsonValue::Type m_type;
};

namespace {
// The position of a key in a small object, compared where the document holds it; -2 when a key
// is held in a form compared only by Qt's own search.
qsizetype searchSmall(const QJsonObject &json, const QString &key)
{
    const qsizetype count = json.size();
    if (count == 0)
        return -1;
    const QCborContainerPrivate *c = JsonKeyShape::containerOf(json);
    const QChar *text = key.constData();
    const qsizetype length = key.size();
    for (qsizetype k = 0; k < count; ++k) {
        const QtCbor::Element &e = c->elements.at(2 * k);
        const QtCbor::ByteData *b = c->byteData(e);
        if (e.type != QCborValue::String || !b)
            return -2;
        if (e.flags & QtCbor::Element::StringIsUtf16) {
            if (b->len == length * 2 && std::memcmp(b->byte(), text, size_t(b->len)) == 0)
                return k;
        } else if (e.flags & QtCbor::Element::StringIsAscii) {
            if (b->len != length)
                continue;
            const char *bytes = b->byte();
            qsizetype i = 0;
            while (i < length && text[i].unicode() == char16_t(uchar(bytes[i])))
                ++i;
            if (i == length)
                return k;
        } else {
            return -2;
        }
    }
    return -1;
}
// Objects up to this size are searched key by key rather than by Qt's binary search.
constexpr qsizetype smallObject = 8;
} // namespace

JsonIn::Found JsonIn::lookup(const QString &key) const
{
    if (!m_shape) {
        if (m_json.size() <= smallObject && readsInPlace()) {
            const qsizetype at = searchSmall(m_json, key);
            if (at >= 0)
                return Found(&m_json, at);
            if (at == -1)
                return Found::undefined();
        }
        return Found(m_json.value(key));
    }
    const qsizetype at = m_shape->findNext(key, &m_next);
    if (at < 0)
        return Found::undefined();
    return Found(&m_json, at);
}

QJsonValue JsonIn::value(const QString &key) const
{
    return lookup(key).value();
}

bool JsonIn::has(const QString &key) const
{
    const Found v = lookup(key);
    return !v.isUndefined() && !v.isNull();
}

void JsonIn::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
}

void JsonIn::missing(const QString &key)
{
    fail(QString::fromUtf16(m_record) + u": missing required key \""_s + key + u'"');
}

void JsonIn::mistyped(const QString &key, const char16_t *what)
{
    fail(QString::fromUtf16(m_record) + u": key \""_s + key + u"\" is not "_s
         + QString::fromUtf16(what));
}

bool JsonIn::finish(QString *error) const
{
    if (m_error.isEmpty())
        return true;
    if (error)
        *error = m_error;
    return false;
}

namespace {
template<typename Value> bool integerOf(const Value &v, qint64 *out)
{
    if (!v.isDouble())
        return false;
    const qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 i = v.toInteger(sentinel);
    if (i == sentinel) {
        const double d = v.toDouble();
        if (d != double(sentinel))
            return false;
    }
    *out = i;
    return true;
}
} // namespace

qint64 JsonIn::reqInt(const QString &key)
{
    const Found v = lookup(key);
    if (v.isUndefined() || v.isNull()) {
        missing(key);
        return 0;
    }
    qint64 i = 0;
    if (!integerOf(v, &i)) {
        mistyped(key, u"an integer");
        return 0;
    }
    return i;
}

double JsonIn::reqNum(const QString &key)
{
    const Found v = lookup(key);
    if (v.isUndefined() || v.isNull()) {
        missing(key);
        return 0;
    }
    if (!v.isDouble()) {
        mistyped(key, u"a number");
        return 0;
    }
    return v.toDouble();
}

QString JsonIn::reqStr(const QString &key)
{
    const Found v = lookup(key);
    if (v.isUndefined() || v.isNull()) {
        missing(key);
        return {};
    }
    if (!v.isString()) {
        mistyped(key, u"a text");
        return {};
    }
    return v.toString();
}

bool JsonIn::reqBool(const QString &key)
{
    const Found v = lookup(key);
    if (v.isUndefined() || v.isNull()) {
        missing(key);
        return false;
    }
    if (!v.isBool()) {
        mistyped(key, u"a boolean");
        return false;
    }
    return v.toBool();
}

QJsonObject JsonIn::reqObj(const QString &key)
{
    const Found v = lookup(key);
    if (v.isUndefined() || v.isNull()) {
        missing(key);
        return {};
    }
    if (!v.isObject()) {
        mistyped(key, u"a map");
        return {};
    }
    return v.toObject();
}

DateTime JsonIn::reqDate(const QString &key)
{
    return dateOf(key, lookup(key));
}

DateTime JsonIn::dateOf(const QString &key, const Found &v)
{
    if (v.isUndefined() || v.isNull()) {
        missing(key);
        return {};
    }
    if (!v.isString()) {
        mistyped(key, u"a text");
        return {};
    }
    const auto dt = v.toDate();
    if (!dt) {
        fail(QString::fromUtf16(m_record) + u": key \""_s + key + u"\" is not a date: "_s
             + v.toString());
        return {};
    }
    return *dt;
}

qint64 JsonIn::intOr(const QString &key, qint64 fallback)
{
    return optInt(key).value_or(fallback);
}

double JsonIn::numOr(const QString &key, double fallback)
{
    return optNum(key).value_or(fallback);
}

QString JsonIn::strOr(const QString &key, const QString &fallback)
{
    return optStr(key).value_or(fallback);
}

bool JsonIn::boolOr(const QString &key, bool fallback)
{
    return optBool(key).value_or(fallback);
}

double JsonIn::numFromText(const QString &key, double fallback)
{
    const Found v = lookup(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    mistyped(key, u"a decimal number");
    return fallback;
}

DateTime JsonIn::dateOr(const QString &key, const QString &fallbackText)
{
    const Found v = lookup(key);
    if (!v.isUndefined() && !v.isNull())
        return dateOf(key, v);
    // Readers give one or two fixed texts, so the last one is kept read.
    thread_local QString lastText;
    thread_local DateTime lastDate;
    if (lastText.isNull() || fallbackText != lastText) {
        lastDate = dateFromIso(fallbackText).value_or(DateTime());
        lastText = fallbackText;
    }
    return lastDate;
}

std::optional<qint64> JsonIn::optInt(const QString &key)
{
    const Found v = lookup(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    qint64 i = 0;
    if (!integerOf(v, &i)) {
        mistyped(key, u"an integer");
        return std::nullopt;
    }
    return i;
}

std::optional<double> JsonIn::optNum(const QString &key)
{
    const Found v = lookup(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble()) {
        mistyped(key, u"a number");
        return std::nullopt;
    }
    return v.toDouble();
}

std::optional<QString> JsonIn::optStr(const QString &key)
{
    const Found v = lookup(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString()) {
        mistyped(key, u"a text");
        return std::nullopt;
    }
    return v.toString();
}

std::optional<bool> JsonIn::optBool(const QString &key)
{
    const Found v = lookup(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool()) {
        mistyped(key, u"a boolean");
        return std::nullopt;
    }
    return v.toBool();
}

std::optional<QJsonObject> JsonIn::optObj(const QString &key)
{
    const Found v = lookup(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isObject()) {
        mistyped(key, u"a map");
        return std::nullopt;
    }
    return v.toObject();
}

std::optional<DateTime> JsonIn::optDate(const QString &key)
{
    return lookup(key).toDate();
}

QJsonArray JsonIn::listOr(const QString &key, bool singleMapAsList)
{
    const Found v = lookup(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (v.isArray())
        return v.toArray();
    if (singleMapAsList && v.isObject())
        return QJsonArray {v.value()};
    mistyped(key, u"a list");
    return {};
}

QString jsonTextForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        qint64 i = 0;
        if (integerOf(value, &i))
            return QString::number(i);
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return u"null"_s;
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    return {};
}

QString JsonIn::nestedName(const QString &key)
{
    const auto obj = optObj(key);
    if (!obj)
        return {};
    JsonIn n(*obj, m_record);
    const QString name = n.strOr(u"name"_s);
    if (n.failed())
        fail(n.error());
    return name;
}

} // namespace kv
