#pragma once

#include "services/apis/service_result.h"
#include "services/large_buffer.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// What the readers of large replies share: simdjson's tree read by the same rules as JsonRules
// reads nlohmann's, into records whose texts live in shared blocks. Whatever cannot be read
// exactly as the rules read it throws Unsupported, and the caller hands the reply to the full
// decoding, which decides it.
namespace FastReading {

using Element = simdjson::dom::element;
using Type = simdjson::dom::element_type;

struct Unsupported
{
};

[[noreturn]] inline void unsupported()
{
    throw Unsupported {};
}

// The values of the keys a record reads, found in one pass over the object's members.
template<std::size_t N> struct Fields
{
    static_assert(N <= 32);
    // Left unset until found: only the present ones are read.
    union Slot {
        Slot() { }
        Element value;
    };
    std::array<Slot, N> values;
    quint32 present = 0;

    const Element *operator[](std::size_t i) const { return present >> i & 1 ? &values[i].value : nullptr; }
};

// Whether the size bytes at a and b are the same; inline, since record keys are short and a
// library call for each member of each record shows.
inline bool sameBytes(const char *a, const char *b, std::size_t size)
{
    const auto word = [](const char *p) {
        quint64 w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    if (size >= 8) {
        for (std::size_t i = 0; i + 8 < size; i += 8)
            if (word(a + i) != word(b + i))
                return false;
        return word(a + size - 8) == word(b + size - 8); // the last eight, overlapping
    }
    for (std::size_t i = 0; i < size; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

#if defined(__GNUC__)
#define FAST_READING_FLATTEN [[gnu::flatten]]
#else
#define FAST_READING_FLATTEN
#endif

template<std::size_t N>
FAST_READING_FLATTEN Fields<N> fields(const Element &value, const std::array<std::string_view, N> &keys)
{
    if (value.type() != Type::OBJECT)
        unsupported();
    Fields<N> out;
    const auto is = [&keys](std::size_t i, const char *key, std::size_t size) {
        return keys[i].size() == size && sameBytes(keys[i].data(), key, size);
    };
    std::size_t next = 0; // replies list the keys in one order: try the one after the last first
    // A named object: the result wrapper of get_object() ends with its full expression.
    const simdjson::dom::object object = value.get_object().value_unsafe();
    const auto end = object.end();
    for (auto member = object.begin(); member != end; ++member) {
        const char *key = member.key_c_str();
        const std::size_t size = member.key_length();
        std::size_t slot = N;
        if (is(next, key, size)) {
            slot = next;
        } else {
            for (std::size_t i = 0; i < N; ++i)
                if (is(i, key, size)) {
                    slot = i;
                    break;
                }
        }
        if (slot == N)
            continue;
        if (out.present >> slot & 1)
            unsupported(); // the full decoding decides which of two equal keys counts
        out.present |= quint32(1) << slot;
        out.values[slot].value = member.value();
        next = slot + 1 == N ? 0 : slot + 1;
    }
    return out;
}

inline bool isNull(const Element *v)
{
    return !v || v->type() == Type::NULL_VALUE;
}

// The rules of JsonRules on simdjson's values.
double requiredReal(const Element *v);
qint64 requiredWhole(const Element *v);

// The reply's "success" (absent, null or a boolean) and "message" (absent, null or a text) as a
// small object.
Json replyHead(const Element *success, const Element *message);

// Texts decoded into shared blocks of UTF-16. Each text is a QString of its own over a part of a
// block, NUL-terminated, holding one reference to the block; so a record's texts cost no heap block
// each. A text changed while others share its block is copied first, as any shared QString is; the
// last text alive keeps its whole block, at most blockChars characters. One object per thread.
class TextBlocks
{
public:
    static constexpr qsizetype blockChars = 8 * 1024;

    TextBlocks() = default;
    ~TextBlocks();
    TextBlocks(const TextBlocks &) = delete;
    TextBlocks &operator=(const TextBlocks &) = delete;

    // The text of well-formed UTF-8 (simdjson checks every text), as QString::fromUtf8 gives it.
    QString text(std::string_view utf8);
    // The same, with edit(characters, size) applied to it before it is shared.
    template<class Edit> QString text(std::string_view utf8, Edit edit);
    // The text of ASCII characters (the text forms of numbers).
    QString ascii(std::string_view chars);

    // The same for a text that recurs from record to record (a category, a kind): a few such
    // texts are kept, each in a place picked by its bytes, and a text met again while kept
    // shares the first one's characters.
    QString recurring(std::string_view utf8);
    // A second text of the same characters as one this object has just made: one of the
    // references taken ahead when the text is in the current block, a plain copy otherwise.
    QString again(const QString &text);

    // Absent or null gives none, a JSON text its text; anything else is Unsupported.
    std::optional<QString> optionalText(const Element *v);

private:
    using Data = QTypedArrayData<char16_t>;

    // Room for chars characters in the current block or a new one; null for a text too large to
    // share a block.
    char16_t *room(qsizetype chars);
    char16_t *decode(char16_t *out, std::string_view utf8);
    QString share(char16_t *begin, char16_t *end);
    void release();

    // A kept text, with references to its characters taken ahead for the copies to come, so that
    // handing one out is no atomic operation.
    struct Recent
    {
        std::string_view utf8;
        QString text;
        int spare = 0;
    };
    static constexpr int spareBatch = 4096;
    static void dropSpare(Recent &recent);
    std::array<Recent, 32> m_recent {};

    Data *m_block = nullptr;
    char16_t *m_free = nullptr;
    char16_t *m_end = nullptr;
    int m_unused = 0; // references of the block taken ahead for texts still to come
};

template<class Edit> QString TextBlocks::text(std::string_view utf8, Edit edit)
{
    char16_t *at = utf8.empty() ? nullptr : room(qsizetype(utf8.size()) + 1);
    if (!at) {
        QString own = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        if (!own.isEmpty())
            edit(reinterpret_cast<char16_t *>(own.data()), own.size());
        return own;
    }
    char16_t *end = decode(at, utf8);
    edit(at, end - at);
    return share(at, end);
}

// How many slices inSlices cuts count items into: one per minimum items, at most one per two
// cores and four.
inline qsizetype sliceCount(qsizetype count, qsizetype minimum)
{
    const qsizetype threads = std::clamp<qsizetype>(std::thread::hardware_concurrency() / 2, 1, 4);
    return std::clamp<qsizetype>(count / minimum, 1, threads);
}

// Runs work(slice, begin, end) over [0, count) in sliceCount(count, minimum) slices, on threads of
// their own when there are several, the first slice on the calling thread; rethrows the first
// failure of any slice.
template<class Work> void inSlices(qsizetype count, qsizetype minimum, Work work)
{
    const qsizetype slices = sliceCount(count, minimum);
    if (slices == 1) {
        work(0, 0, count);
        return;
    }
    std::vector<std::exception_ptr> failures(static_cast<size_t>(slices));
    std::vector<std::thread> helpers;
    const auto run = [&](qsizetype slice) {
        try {
            work(slice, count * slice / slices, count * (slice + 1) / slices);
        } catch (...) {
            failures[size_t(slice)] = std::current_exception();
        }
    };
    for (qsizetype slice = 1; slice < slices; ++slice)
        helpers.emplace_back(run, slice);
    run(0);
    for (std::thread &t : helpers)
        t.join();
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

// Lists this long are read in slices on several threads.
constexpr qsizetype recordsPerSlice = 8000;

// A JSON list of records, read element by element with read(element, state, record) into records
// made empty first, in slices at once
// (the parsed reply is only read), each slice with a State of its own (its texts' blocks): none
// when the value is absent or null. Each record is made where it stays, by the thread that fills
// it, so the list is written once and while it is in that thread's cache.
template<class Record, class State, class Read>
std::optional<QList<Record>> records(const Element *v, Read read)
{
    if (isNull(v))
        return std::nullopt;
    if (v->type() != Type::ARRAY)
        unsupported();
    const simdjson::dom::array array = v->get_array().value_unsafe();
    std::vector<Element> elements;
    elements.reserve(array.size());
    for (const Element element : array)
        elements.push_back(element);
    const qsizetype count = qsizetype(elements.size());
    if (count == 0)
        return QList<Record>();
    // Named apart, not bound as a pair: the slices' lambda uses them.
    const auto allocated = QTypedArrayData<Record>::allocate(count);
    QTypedArrayData<Record> *const header = allocated.first;
    Record *const data = allocated.second;
    Q_CHECK_PTR(data);
    LargeBuffer::adviseHugePages(data, elements.size() * sizeof(Record));
    // Each slice's first record and the end of those it has made, so that a failure undoes
    // exactly those.
    const qsizetype slices = sliceCount(count, recordsPerSlice);
    std::vector<std::pair<qsizetype, qsizetype>> made(static_cast<std::size_t>(slices));
    for (qsizetype slice = 0; slice < slices; ++slice)
        made[std::size_t(slice)] = {count * slice / slices, count * slice / slices};
    try {
        inSlices(count, recordsPerSlice, [&](qsizetype slice, qsizetype begin, qsizetype end) {
            State state;
            qsizetype &upTo = made[std::size_t(slice)].second;
            for (qsizetype i = begin; i < end; ++i) {
                new (data + i) Record();
                upTo = i + 1;
                read(elements[size_t(i)], state, data[i]);
            }
        });
    } catch (...) {
        for (const auto &[begin, end] : made)
            std::destroy(data + begin, data + end);
        QTypedArrayData<Record>::deallocate(header);
        throw;
    }
    QArrayDataPointer<Record> list(header, data, count);
    return QList<Record>(std::move(list));
}

// One parser per kind of reply, warm across fetches: a new one faults in buffers several times the
// reply's size every time. A reading that finds it busy takes a parser of its own.
struct SharedParser
{
    std::mutex lock;
    simdjson::dom::parser parser;
};

// read(root) of the reply's bytes; none when simdjson refuses them or read finds them Unsupported.
// Bytes with SIMDJSON_PADDING bytes of room after them are parsed in place, others copied first.
template<class Read>
auto parsed(SharedParser &shared, const QByteArray &bytes, Read read)
    -> std::optional<decltype(read(Element()))>
{
    QByteArrayView utf8(bytes);
    // The full decoding drops one byte-order mark before it parses.
    if (utf8.startsWith(QByteArrayView("\xEF\xBB\xBF")))
        utf8 = utf8.sliced(3);
    if (utf8.isEmpty())
        return std::nullopt; // no JSON at all; simdjson would copy from a null buffer
    const bool padded
        = QByteArray(bytes).data_ptr().freeSpaceAtEnd() >= qsizetype(simdjson::SIMDJSON_PADDING);
    try {
        std::unique_lock lock(shared.lock, std::try_to_lock);
        std::optional<simdjson::dom::parser> own;
        simdjson::dom::parser &parser = lock.owns_lock() ? shared.parser : own.emplace();
        Element root;
        if (parser.parse(utf8.data(), std::size_t(utf8.size()), !padded).get(root) != simdjson::SUCCESS)
            return std::nullopt;
        return read(root);
    } catch (const Unsupported &) {
        return std::nullopt;
    }
}

// The same rules read with simdjson's On-Demand parser, which reads the values as it walks the
// reply's bytes (no tree is built first). What it is not asked to read it does not check, so every
// value is read or checked (a text is read, never skipped), and the reading ends where the bytes
// end.
namespace Streamed {

using Value = simdjson::ondemand::value;
using Kind = simdjson::ondemand::json_type;

// Deeper than this is left to the full decoding; below the parser's own limit (1024 levels).
constexpr int maxDepth = 1000;

template<class T> T take(simdjson::simdjson_result<T> &&result)
{
    T out;
    if (std::move(result).get(out) != simdjson::SUCCESS)
        unsupported();
    return out;
}

inline Kind kind(Value &v)
{
    return take(v.type());
}

// A text's bytes as the rules read them: straight from the reply when it holds no escape, or
// simdjson's unescaping (which checks the escapes) into the parser's room. v is a text.
std::string_view textBytes(Value &v);
// Null read; false for any other value, left unread.
bool readNull(Value &v);
// A value that starts as null does: true, or Unsupported.
bool isNull(Value &v);
// Any value read whole and checked; depth is its own.
void check(Value &v, int depth);

double requiredReal(Value &v);
// Into out, not returned: an optional returned in registers was stored in parts and loaded whole.
void readOptionalInt(Value &v, std::optional<qint64> &out);
// Null or a text, checked and not kept.
void checkOptionalText(Value &v);
std::optional<QString> optionalText(Value &v, TextBlocks &texts);
std::optional<QString> optionalRecurring(Value &v, TextBlocks &texts);
// The text form: a text unchanged, a number in its shortest form, true/false, "null" for null (an
// absent value's is "null" too); a list or an object is Unsupported.
QString textForm(Value &v, TextBlocks &texts);
// A reply's "success" (null or a boolean) and "message" (null or a text) as replyHead puts them.
Json headFlag(Value &v);
Json headText(Value &v);

// Whether a member's key, as it stands after its opening quote, is key (which holds no quote and
// no backslash): the bytes of key, then the closing quote. The reply is padded, so looking past a
// shorter key stays within it.
inline bool keyIs(const char *raw, std::string_view key)
{
    return sameBytes(raw, key.data(), key.size()) && raw[key.size()] == '"';
}

// A key that is none of a record's: Unsupported when it holds an escape, since the full decoding
// reads the escape and the key may then be one of the record's.
inline void checkOtherKey(const char *raw)
{
    for (std::size_t i = 0; raw[i] != '"'; ++i)
        if (raw[i] == '\\')
            unsupported();
}

// Reads an object's members in one pass: read(slot, value) for each of keys, in the order the
// reply gives them; any other member's value is checked. Returns the slots found, one bit each.
template<std::size_t N, class Read>
FAST_READING_FLATTEN quint32 members(simdjson::ondemand::object &object,
                                     const std::array<std::string_view, N> &keys, int depth, Read read)
{
    static_assert(N <= 32);
    const auto is = [&keys](std::size_t i, const char *key) {
        return keyIs(key, keys[i]);
    };
    quint32 present = 0;
    std::size_t next = 0; // replies list the keys in one order: try the one after the last first
    for (auto member : object) {
        simdjson::ondemand::field field = take(std::move(member));
        const char *key = field.key().raw();
        std::size_t slot = N;
        if (is(next, key)) {
            slot = next;
        } else {
            for (std::size_t i = 0; i < N; ++i)
                if (is(i, key)) {
                    slot = i;
                    break;
                }
        }
        if (slot == N) {
            checkOtherKey(key);
            check(field.value(), depth + 1);
            continue;
        }
        if (present >> slot & 1)
            unsupported(); // the full decoding decides which of two equal keys counts
        present |= quint32(1) << slot;
        read(slot, field.value());
        next = slot + 1 == N ? 0 : slot + 1;
    }
    return present;
}

template<std::size_t N, class Read>
quint32 members(Value &value, const std::array<std::string_view, N> &keys, int depth, Read read)
{
    if (depth > maxDepth || kind(value) != Kind::object)
        unsupported();
    simdjson::ondemand::object object = take(value.get_object());
    return members(object, keys, depth, read);
}

// Runs read(element) for each element of a list; false for null, Unsupported for anything else.
template<class Read> bool elements(Value &value, int depth, Read read)
{
    if (readNull(value))
        return false;
    if (depth > maxDepth || kind(value) != Kind::array)
        unsupported();
    simdjson::ondemand::array list = take(value.get_array());
    for (auto element : list) {
        Value item = take(std::move(element));
        read(item);
    }
    return true;
}

// One parser per kind of reply, warm across fetches. A reading that finds it busy takes one of
// its own.
struct SharedParser
{
    std::mutex lock;
    simdjson::ondemand::parser parser;
};

// read(root object) of the reply's bytes, then the bytes must end; none when simdjson refuses them
// or read finds them Unsupported. Bytes with SIMDJSON_PADDING bytes of room after them are read in
// place, others copied first.
template<class Read>
auto parsed(SharedParser &shared, const QByteArray &bytes, Read read)
    -> std::optional<decltype(read(std::declval<simdjson::ondemand::object &>()))>
{
    QByteArrayView utf8(bytes);
    // The full decoding drops one byte-order mark before it parses.
    if (utf8.startsWith(QByteArrayView("\xEF\xBB\xBF")))
        utf8 = utf8.sliced(3);
    if (utf8.isEmpty())
        return std::nullopt;
    const qsizetype room = QByteArray(bytes).data_ptr().freeSpaceAtEnd();
    std::optional<simdjson::padded_string> copy;
    const char *data = utf8.data();
    const std::size_t size = std::size_t(utf8.size());
    std::size_t capacity = size + std::size_t(room);
    if (room < qsizetype(simdjson::SIMDJSON_PADDING)) {
        data = copy.emplace(data, size).data();
        capacity = size + simdjson::SIMDJSON_PADDING;
    }
    try {
        std::unique_lock lock(shared.lock, std::try_to_lock);
        std::optional<simdjson::ondemand::parser> own;
        simdjson::ondemand::parser &parser = lock.owns_lock() ? shared.parser : own.emplace();
        simdjson::ondemand::document document;
        if (parser.iterate(data, size, capacity).get(document) != simdjson::SUCCESS)
            return std::nullopt;
        // Every reply read this way is an object; anything else is the full decoding's to refuse.
        simdjson::ondemand::object root = take(document.get_object());
        auto out = read(root);
        // Nothing but blanks after the root's value.
        if (document.current_location().error() != simdjson::OUT_OF_BOUNDS)
            return std::nullopt;
        return out;
    } catch (const Unsupported &) {
        return std::nullopt;
    }
}

} // namespace Streamed

} // namespace FastReading
