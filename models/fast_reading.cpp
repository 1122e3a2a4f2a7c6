#include "models/fast_reading.h"

#include "models/json_rules.h"
#include "services/apis/request_frame.h"

#include <bit>
#include <charconv>
#include <limits>
#include <string>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace FastReading {

static_assert(RequestFrame::replyPadding >= qsizetype(simdjson::SIMDJSON_PADDING),
              "the request frame leaves the parser room to read a large reply in place");

namespace {

QString plainText(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Digits, with a minus before them and a fraction after them or not: read as parseReal reads them.
std::optional<double> plainDecimal(std::string_view s)
{
    std::size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
    const std::size_t whole = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    if (i == whole)
        return std::nullopt;
    if (i < s.size() && s[i] == '.') {
        const std::size_t fraction = ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == fraction)
            return std::nullopt;
    }
    double out = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    if (i != s.size() || res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    return out;
}

// Plain digits, as the backend writes ids in texts; anything else takes the rules' path.
bool plainDigits(std::string_view s, std::size_t maxLength)
{
    if (s.empty() || s.size() > maxLength)
        return false;
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A real number's text, as parseReal reads it; Unsupported when it reads none.
double realOfText(std::string_view s)
{
    if (const auto real = plainDecimal(s))
        return *real;
    if (const auto real = JsonRules::parseReal(plainText(s)))
        return *real;
    unsupported();
}

} // namespace

double requiredReal(const Element *v)
{
    if (!v)
        unsupported();
    switch (v->type()) {
    case Type::INT64:
        return double(v->get_int64().value_unsafe());
    case Type::UINT64:
        return double(v->get_uint64().value_unsafe());
    case Type::DOUBLE:
        return v->get_double().value_unsafe();
    case Type::STRING:
        return realOfText(v->get_string().value_unsafe());
    default:
        unsupported();
    }
}

qint64 requiredWhole(const Element *v)
{
    if (!v)
        unsupported();
    if (v->type() == Type::INT64)
        return v->get_int64().value_unsafe();
    if (v->type() != Type::STRING)
        unsupported(); // a real, a boolean, null: the rule fails
    const std::string_view s = v->get_string().value_unsafe();
    qint64 out = 0;
    if (plainDigits(s, 18) && std::from_chars(s.data(), s.data() + s.size(), out).ec == std::errc())
        return out;
    if (const auto whole = JsonRules::parseWhole(plainText(s)))
        return *whole;
    unsupported();
}

Json replyHead(const Element *success, const Element *message)
{
    Json head = Json::object();
    if (success) {
        if (success->type() == Type::BOOL)
            head["success"] = success->get_bool().value_unsafe();
        else if (success->type() == Type::NULL_VALUE)
            head["success"] = nullptr;
        else
            unsupported();
    }
    if (message) {
        if (message->type() == Type::STRING)
            head["message"] = std::string(message->get_string().value_unsafe());
        else if (message->type() == Type::NULL_VALUE)
            head["message"] = nullptr;
        else
            unsupported();
    }
    return head;
}

TextBlocks::~TextBlocks()
{
    for (Recent &recent : m_recent)
        dropSpare(recent);
    release();
}

// The kept text itself holds a reference: dropping the spare ones never frees its characters.
void TextBlocks::dropSpare(Recent &recent)
{
    if (recent.spare > 0)
        recent.text.data_ptr().d_ptr()->ref_.fetchAndAddRelaxed(-recent.spare);
    recent.spare = 0;
}

void TextBlocks::release()
{
    // The references not handed out, and the block's own.
    const int drop = m_unused + 1;
    if (m_block && m_block->ref_.fetchAndAddOrdered(-drop) == drop)
        Data::deallocate(m_block);
    m_block = nullptr;
    m_free = m_end = nullptr;
    m_unused = 0;
}

char16_t *TextBlocks::room(qsizetype chars)
{
    if (chars > blockChars / 4)
        return nullptr;
    if (m_end - m_free < chars) {
        release();
        const auto [block, data] = Data::allocate(blockChars);
        Q_CHECK_PTR(data);
        // One reference for each text the block can hold (one character and a NUL at least),
        // taken at once: a text's own costs no atomic operation, and the count never falls below
        // the texts alive, whatever happens to them while the block fills.
        m_unused = int(blockChars / 2);
        block->ref_.storeRelaxed(m_unused + 1);
        m_block = block;
        m_free = data;
        m_end = data + blockChars;
    }
    return m_free;
}

// Well-formed UTF-8 only, as simdjson leaves every text: QStringDecoder, which also checks, costs
// several times as much on the short texts of a record. At most one unit per byte comes out, so
// room for utf8.size() units is enough; runs of ASCII go 16 bytes at a time.
char16_t *TextBlocks::decode(char16_t *out, std::string_view utf8)
{
    // QString::fromUtf8 drops a byte-order mark that opens the text.
    if (utf8.starts_with("\xEF\xBB\xBF"))
        utf8.remove_prefix(3);
    const auto *s = reinterpret_cast<const unsigned char *>(utf8.data());
    const unsigned char *const end = s + utf8.size();
#if defined(__SSE2__) || defined(_M_X64)
    // A text of ASCII alone (codes, dates, numbers), eight bytes or more: widened eight at a time,
    // the last eight overlapping, every load within the text.
    if (const std::size_t size = utf8.size(); size >= 8) {
        const auto word = [](const unsigned char *p) {
            quint64 w;
            std::memcpy(&w, p, sizeof w);
            return w;
        };
        quint64 high = word(end - 8);
        for (std::size_t i = 0; i + 8 < size; i += 8)
            high |= word(s + i);
        if ((high & 0x8080808080808080ULL) == 0) {
            const __m128i zero = _mm_setzero_si128();
            const auto widen = [zero](const unsigned char *from, char16_t *to) {
                const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(from));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(to), _mm_unpacklo_epi8(bytes, zero));
            };
            for (std::size_t i = 0; i + 8 < size; i += 8)
                widen(s + i, out + i);
            widen(end - 8, out + size - 8);
            return out + size;
        }
    }
#endif
    while (s < end) {
#if defined(__SSE2__) || defined(_M_X64)
        // Sixteen units are written whenever sixteen bytes are left: within the room, since no
        // more units than bytes have come out so far.
        while (end - s >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(bytes, zero));
            const unsigned wide = unsigned(_mm_movemask_epi8(bytes));
            const int ascii = wide ? std::countr_zero(wide) : 16;
            out += ascii;
            s += ascii;
            if (ascii < 16)
                break;
        }
        if (s == end)
            break;
#endif
        const unsigned c = *s;
        if (c < 0x80) {
            *out++ = char16_t(c);
            s += 1;
        } else if (c < 0xE0) {
            *out++ = char16_t(((c & 0x1F) << 6) | (s[1] & 0x3F));
            s += 2;
        } else if (c < 0xF0) {
            *out++ = char16_t(((c & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
            s += 3;
        } else {
            const unsigned point
                = (((c & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F))
                - 0x10000;
            *out++ = char16_t(0xD800 + (point >> 10));
            *out++ = char16_t(0xDC00 + (point & 0x3FF));
            s += 4;
        }
    }
    return out;
}

QString TextBlocks::share(char16_t *begin, char16_t *end)
{
    *end = u'\0';
    m_free = end + 1;
    --m_unused;
    return QString(QString::DataPointer(m_block, begin, end - begin));
}

QString TextBlocks::text(std::string_view utf8)
{
    char16_t *at = utf8.empty() ? nullptr : room(qsizetype(utf8.size()) + 1);
    if (!at)
        return plainText(utf8);
    return share(at, decode(at, utf8));
}

QString TextBlocks::recurring(std::string_view utf8)
{
    const auto byte = [&utf8](std::size_t i) {
        return std::size_t(static_cast<unsigned char>(utf8[i]));
    };
    const std::size_t size = utf8.size();
    const std::size_t place
        = size == 0 ? 0 : (size * 7 + byte(0) * 3 + byte(size / 2) * 5 + byte(size - 1)) % m_recent.size();
    Recent &slot = m_recent[place];
    if (!(slot.utf8.size() == size && slot.utf8.data() && sameBytes(slot.utf8.data(), utf8.data(), size))) {
        dropSpare(slot);
        slot = {utf8, text(utf8), 0};
    }
    QString::DataPointer &kept = slot.text.data_ptr();
    if (!kept.d_ptr())
        return slot.text; // no characters of its own (the empty text)
    if (slot.spare == 0) {
        kept.d_ptr()->ref_.fetchAndAddRelaxed(spareBatch);
        slot.spare = spareBatch;
    }
    --slot.spare;
    return QString(QString::DataPointer(kept.d_ptr(), kept.data(), kept.size));
}

QString TextBlocks::again(const QString &text)
{
    QString::DataPointer &d = const_cast<QString &>(text).data_ptr();
    if (!m_block || d.d_ptr() != m_block || m_unused == 0)
        return text;
    --m_unused;
    return QString(QString::DataPointer(m_block, d.data(), d.size));
}

QString TextBlocks::ascii(std::string_view chars)
{
    char16_t *at = chars.empty() ? nullptr : room(qsizetype(chars.size()) + 1);
    if (!at)
        return QString::fromLatin1(chars.data(), qsizetype(chars.size()));
    char16_t *end = std::copy(chars.begin(), chars.end(), at);
    return share(at, end);
}

namespace {

// Absent or null gives none, a JSON text its bytes; anything else is Unsupported.
std::optional<std::string_view> optionalUtf8(const Element *v)
{
    if (isNull(v))
        return std::nullopt;
    if (v->type() != Type::STRING)
        unsupported();
    return v->get_string().value_unsafe();
}

} // namespace

std::optional<QString> TextBlocks::optionalText(const Element *v)
{
    const auto utf8 = optionalUtf8(v);
    return utf8 ? std::optional(text(*utf8)) : std::nullopt;
}

namespace Streamed {

namespace {

// Whether the bytes hold a backslash. Reads in sixteens, up to 15 bytes past the bytes: within the
// reply's padding.
bool holdsBackslash(std::string_view bytes)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i backslash = _mm_set1_epi8('\\');
    for (std::size_t i = 0; i < bytes.size(); i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes.data() + i));
        unsigned found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, backslash)));
        if (bytes.size() - i < 16)
            found &= (1u << (bytes.size() - i)) - 1;
        if (found)
            return true;
    }
    return false;
#else
    return bytes.find('\\') != std::string_view::npos;
#endif
}

// A number's token without the blanks after it.
std::string_view trimmed(std::string_view token)
{
    std::size_t end = token.size();
    while (end > 0
           && (token[end - 1] == ' ' || token[end - 1] == '\t' || token[end - 1] == '\n'
               || token[end - 1] == '\r'))
        --end;
    return token.substr(0, end);
}

// A number as the rules meet it: a signed integer (whole), an unsigned one beyond the signed
// range (large), or a double (real). Values come back through references, not as one struct: a
// struct returned through memory was loaded whole while its parts' stores were still under way.
enum class Form { Signed, Unsigned, Real };

struct Number
{
    qint64 whole = 0;
    quint64 large = 0;
    double real = 0;
};

// Characters of the forms -?digits (at most 18 digits) and -?digits.digits (at most 15 digits in
// all) read as simdjson reads them: an integer's value, and a decimal's correctly rounded double
// (both parts exact as doubles, so one division rounds once). False for any other form.
[[gnu::always_inline]] inline bool plainNumber(std::string_view s, Form &form, Number &out)
{
    const std::size_t n = s.size();
    std::size_t i = n > 0 && s[0] == '-' ? 1 : 0;
    const bool negative = i == 1;
    const std::size_t first = i;
    quint64 value = 0;
    while (i < n && i - first < 19 && unsigned(s[i] - '0') < 10)
        value = value * 10 + unsigned(s[i++] - '0');
    const std::size_t wholeDigits = i - first;
    if (wholeDigits == 0 || wholeDigits > 18 || (s[first] == '0' && wholeDigits > 1))
        return false;
    if (i == n) {
        form = Form::Signed;
        out.whole = negative ? -qint64(value) : qint64(value);
        return true;
    }
    if (s[i] != '.')
        return false;
    const std::size_t fraction = ++i;
    while (i < n && i - first < 17 && unsigned(s[i] - '0') < 10)
        value = value * 10 + unsigned(s[i++] - '0');
    if (i == fraction || i != n || wholeDigits + (i - fraction) > 15)
        return false;
    static constexpr double tens[]
        = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double real = double(value) / tens[i - fraction];
    form = Form::Real;
    out.real = negative ? -real : real;
    return true;
}

// Whether the characters are a JSON number, and whether an integer (no fraction, no exponent).
bool jsonNumber(std::string_view s, bool &integer)
{
    std::size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    const auto digits = [&s, &i] {
        const std::size_t from = i;
        while (i < s.size() && unsigned(s[i] - '0') < 10)
            ++i;
        return i - from;
    };
    const std::size_t first = i;
    const std::size_t whole = digits();
    if (whole == 0 || (s[first] == '0' && whole > 1))
        return false;
    integer = i == s.size();
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == s.size();
}

// A number of any other form, read from its characters: the On-Demand readers of this simdjson
// version misread some numbers of twenty digits and more (0.100000000000000000005551 as
// 2.0e-07). Doubles are correctly rounded (from_chars), as the full decoding's; what is no JSON
// number is Unsupported.
[[gnu::noinline]] Form otherNumber(std::string_view s, Number &out)
{
    bool integer = false;
    if (!jsonNumber(s, integer))
        unsupported();
    const char *begin = s.data();
    const char *end = s.data() + s.size();
    const auto readAll = [&](auto &value) {
        const auto read = std::from_chars(begin, end, value);
        if (read.ec != std::errc() || read.ptr != end)
            unsupported();
    };
    if (integer && s[0] == '-') {
        readAll(out.whole);
        return Form::Signed;
    }
    if (integer) {
        readAll(out.large);
        if (out.large > quint64(std::numeric_limits<qint64>::max()))
            return Form::Unsigned;
        out.whole = qint64(out.large);
        return Form::Signed;
    }
    readAll(out.real);
    return Form::Real;
}

[[gnu::always_inline]] inline Form number(Value &v, Number &out)
{
    const std::string_view s = trimmed(v.raw_json_token());
    Form form;
    if (plainNumber(s, form, out))
        return form;
    return otherNumber(s, out);
}

} // namespace

std::string_view textBytes(Value &v)
{
    // From the opening quote to the next token, blanks after the text included.
    const std::string_view token = trimmed(v.raw_json_token());
    // A quote within a text is escaped: a text without a backslash is its bytes.
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
        const std::string_view inner = token.substr(1, token.size() - 2);
        if (!holdsBackslash(inner)) {
            // Read, not left to be skipped: skipping a text takes one followed by a colon for a
            // key, and malformed bytes would pass.
            take(v.get_raw_json_string());
            return inner;
        }
    }
    return take(v.get_string());
}

bool readNull(Value &v)
{
    return kind(v) == Kind::null && isNull(v);
}

bool isNull(Value &v)
{
    if (!take(v.is_null()))
        unsupported();
    return true;
}

void check(Value &v, int depth)
{
    if (depth > maxDepth)
        unsupported();
    switch (kind(v)) {
    case Kind::object: {
        simdjson::ondemand::object object = take(v.get_object());
        for (auto member : object) {
            simdjson::ondemand::field field = take(std::move(member));
            take(field.unescaped_key()); // its escapes checked
            check(field.value(), depth + 1);
        }
        return;
    }
    case Kind::array: {
        simdjson::ondemand::array list = take(v.get_array());
        for (auto element : list) {
            Value item = take(std::move(element));
            check(item, depth + 1);
        }
        return;
    }
    case Kind::string:
        textBytes(v);
        return;
    case Kind::number: {
        Number n;
        number(v, n);
        return;
    }
    case Kind::boolean:
        take(v.get_bool());
        return;
    case Kind::null:
        isNull(v);
        return;
    }
    unsupported();
}

double requiredReal(Value &v)
{
    switch (kind(v)) {
    case Kind::number: {
        Number n;
        switch (number(v, n)) {
        case Form::Signed:
            return double(n.whole);
        case Form::Unsigned:
            return double(n.large);
        case Form::Real:
            return n.real;
        }
        unsupported();
    }
    case Kind::string:
        return realOfText(textBytes(v));
    default:
        unsupported();
    }
}

void readOptionalInt(Value &v, std::optional<qint64> &out)
{
    const Kind k = kind(v);
    if (k == Kind::null && isNull(v)) {
        out.reset();
        return;
    }
    if (k != Kind::number)
        unsupported();
    Number n;
    if (number(v, n) != Form::Signed)
        unsupported();
    out = n.whole;
}

void checkOptionalText(Value &v)
{
    if (readNull(v))
        return;
    if (kind(v) != Kind::string)
        unsupported();
    textBytes(v);
}

namespace {

// True for a text, false for null; any other value is unsupported.
bool holdsText(Value &v)
{
    const Kind k = kind(v);
    if (k == Kind::string)
        return true;
    if (k != Kind::null || !isNull(v))
        unsupported();
    return false;
}

} // namespace

std::optional<QString> optionalText(Value &v, TextBlocks &texts)
{
    if (!holdsText(v))
        return std::nullopt;
    return texts.text(textBytes(v));
}

std::optional<QString> optionalRecurring(Value &v, TextBlocks &texts)
{
    if (!holdsText(v))
        return std::nullopt;
    return texts.recurring(textBytes(v));
}

QString textForm(Value &v, TextBlocks &texts)
{
    char digits[32];
    switch (kind(v)) {
    case Kind::string:
        return texts.text(textBytes(v));
    case Kind::number: {
        Number n;
        const Form form = number(v, n);
        const char *end = digits;
        if (form == Form::Signed)
            end = std::to_chars(digits, digits + sizeof digits, n.whole).ptr;
        else if (form == Form::Unsigned)
            end = std::to_chars(digits, digits + sizeof digits, n.large).ptr;
        else
            end = digits + JsonRules::numberChars(n.real, digits);
        return texts.ascii(std::string_view(digits, std::size_t(end - digits)));
    }
    case Kind::boolean:
        return take(v.get_bool()) ? u"true"_s : u"false"_s;
    case Kind::null:
        isNull(v);
        return u"null"_s;
    default:
        unsupported(); // the text form of a list or an object is its printed form
    }
}

Json headFlag(Value &v)
{
    if (readNull(v))
        return nullptr;
    if (kind(v) != Kind::boolean)
        unsupported();
    return take(v.get_bool());
}

Json headText(Value &v)
{
    if (readNull(v))
        return nullptr;
    if (kind(v) != Kind::string)
        unsupported();
    return std::string(textBytes(v));
}

} // namespace Streamed

} // namespace FastReading
