#include "search/index_scanner.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace handbook {

namespace {

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

bool holdsLineBreak(QByteArrayView word)
{
    return std::any_of(word.begin(), word.end(), isLineBreak);
}

// In the rewritten text every CR is followed by LF and every LF follows a CR, so a word that
// breaks this inside itself can never occur, however the file looks.
bool canOccurInRewrittenText(QByteArrayView word)
{
    const qsizetype size = word.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (word[i] == '\r' && i + 1 < size && word[i + 1] != '\n')
            return false;
        if (word[i] == '\n' && i > 0 && word[i - 1] != '\r')
            return false;
    }
    return true;
}

const char *findTail(const char *haystack, std::size_t size, QByteArrayView needle)
{
#if defined(__GLIBC__)
    return static_cast<const char *>(::memmem(haystack, size, needle.data(), std::size_t(needle.size())));
#else
    const char *end = haystack + size;
    const char *hit
        = std::search(haystack, end, std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
    return hit == end ? nullptr : hit;
#endif
}

// Precondition: the needle is not empty.
const char *findBytes(const char *haystack, std::size_t size, QByteArrayView needle)
{
    const std::size_t length = std::size_t(needle.size());
    if (length == 1)
        return static_cast<const char *>(std::memchr(haystack, needle[0], size));
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen candidate positions at a time: only where the word's first and last bytes both
    // agree are the bytes between compared. Several times faster than memmem on Cyrillic text,
    // whose few frequent letters defeat skip tables. No load reaches past the haystack.
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[length - 1]);
    for (; i + length - 1 + 16 <= size; i += 16) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i *>(haystack + i));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i *>(haystack + i + length - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, atFirst), _mm_cmpeq_epi8(last, atLast))));
        while (mask != 0) {
            const std::size_t at = i + std::size_t(__builtin_ctz(mask));
            if (std::memcmp(haystack + at + 1, needle.data() + 1, length - 2) == 0)
                return haystack + at;
            mask &= mask - 1;
        }
    }
#endif
    return findTail(haystack + i, size - i, needle);
}

// Collects the first line as its bytes stream past.
class TitleReader final
{
public:
    explicit TitleReader(std::size_t limit)
        : m_limit(limit)
        , m_done(limit == 0)
    { }

    bool done() const { return m_done; }

    void feed(const char *data, std::size_t size)
    {
        if (m_done)
            return;
        const std::size_t room = m_limit - std::size_t(m_title.size());
        const std::size_t span = std::min(size, room);
        const char *end = std::find_if(data, data + span, isLineBreak);
        m_title.append(data, end - data);
        m_done = end != data + span || span == room;
    }

    QByteArray take()
    {
        m_done = true;
        return std::move(m_title);
    }

private:
    QByteArray m_title;
    std::size_t m_limit;
    bool m_done;
};

// Matches a word against the rewritten text while raw bytes are fed in: a CR becomes CR LF, an
// LF right after a CR vanishes, any other LF becomes CR LF, and a last line without an end gets
// CR LF. Knuth-Morris-Pratt, so no byte is ever looked at twice or kept.
class RewrittenTextMatcher final
{
public:
    explicit RewrittenTextMatcher(QByteArrayView word)
        : m_word(word)
        , m_failure(std::size_t(word.size()), 0)
        , m_canSkip(!isLineBreak(word[0]))
    {
        std::size_t k = 0;
        for (std::size_t i = 1; i < m_failure.size(); ++i) {
            while (k > 0 && m_word[i] != m_word[k])
                k = m_failure[k - 1];
            if (m_word[i] == m_word[k])
                ++k;
            m_failure[i] = k;
        }
    }

    bool feed(const char *data, std::size_t size)
    {
        if (size == 0)
            return false;
        m_seenAny = true;
        std::size_t i = 0;
        while (i < size) {
            if (m_state == 0 && m_canSkip) {
                // Bytes other than the word's first byte cannot start a match, and only the
                // last of them matters for how a following LF is rewritten.
                const void *hit = std::memchr(data + i, m_word[0], size - i);
                if (!hit) {
                    m_previous = data[size - 1];
                    return false;
                }
                i = std::size_t(static_cast<const char *>(hit) - data);
            }
            const char c = data[i++];
            if (c == '\r') {
                if (step('\r') || step('\n'))
                    return true;
            } else if (c == '\n') {
                if (m_previous != '\r' && (step('\r') || step('\n')))
                    return true;
            } else if (step(c)) {
                return true;
            }
            m_previous = c;
        }
        return false;
    }

    // The end of the file: the line end the last line is given if it has none.
    bool finish() { return m_seenAny && !isLineBreak(m_previous) && (step('\r') || step('\n')); }

private:
    bool step(char c)
    {
        while (m_state > 0 && m_word[m_state] != c)
            m_state = m_failure[m_state - 1];
        if (m_word[m_state] == c)
            ++m_state;
        return m_state == m_failure.size();
    }

    QByteArrayView m_word;
    std::vector<std::size_t> m_failure;
    std::size_t m_state = 0;
    char m_previous = '\0';
    bool m_seenAny = false;
    bool m_canSkip;
};

} // namespace

IndexScanner::IndexScanner(std::size_t chunkSize, std::size_t titleLimit)
    : m_chunkSize(chunkSize)
    , m_titleLimit(titleLimit)
{
    Q_ASSERT(chunkSize > 0);
}

ScanResult IndexScanner::scan(ChunkSource &source, QByteArrayView word)
{
    enum class Mode { TitleOnly, RawBytes, RewrittenText };
    const Mode mode = word.isEmpty() || !canOccurInRewrittenText(word) ? Mode::TitleOnly
        : holdsLineBreak(word)                                         ? Mode::RewrittenText
                                                                       : Mode::RawBytes;

    // A raw match may straddle two chunks: the last word-length-minus-one bytes of a chunk stay
    // at the front of the buffer, and the next chunk is read in behind them.
    const std::size_t overlap = mode == Mode::RawBytes ? std::size_t(word.size()) - 1 : 0;
    if (m_buffer.size() < m_chunkSize + overlap)
        m_buffer.resize(m_chunkSize + overlap);

    TitleReader title(m_titleLimit);
    std::optional<RewrittenTextMatcher> matcher;
    if (mode == Mode::RewrittenText)
        matcher.emplace(word);

    bool found = false;
    std::size_t kept = 0;
    for (;;) {
        char *chunk = m_buffer.data() + kept;
        const std::size_t size = source.read(chunk, m_chunkSize);
        if (size == 0)
            break;
        title.feed(chunk, size);
        if (!found) {
            if (mode == Mode::RawBytes) {
                const std::size_t filled = kept + size;
                found = findBytes(m_buffer.data(), filled, word) != nullptr;
                kept = std::min(filled, overlap);
                if (!found)
                    std::memmove(m_buffer.data(), m_buffer.data() + filled - kept, kept);
                else
                    kept = 0;
            } else if (mode == Mode::RewrittenText) {
                found = matcher->feed(chunk, size);
            }
        }
        if ((found || mode == Mode::TitleOnly) && title.done())
            break;
    }
    if (!found && matcher)
        found = matcher->finish();
    return { found, title.take() };
}

} // namespace handbook
