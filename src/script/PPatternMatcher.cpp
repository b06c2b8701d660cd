/*
 * Runs Lua-style pattern matching over one subject string and charges its work to the step budget
 * of the calling state. MatchAt resets the capture level and enters Match. Match walks the pattern
 * one item at a time and recurses only where a capture, a quantifier or a back-reference may have
 * to backtrack. Each capture is stored in m_captures as a start and a length, and the sentinel
 * lengths kUnfinished and kPosition mark open and position captures. After a match the caller
 * reads the results through PushCaptures. Every examined pattern item or subject byte passes
 * through Charge or ChargeBytes, which raise a Lua error once the budget is spent.
 */
#include "script/PPatternMatcher.h"

#include <cctype>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

constexpr char kEscape = '%';

// Reads the byte as unsigned, so bytes above 127 are not negative, as the <cctype> calls and the
// range comparisons need.
int Byte(const char* c)
{
    return static_cast<unsigned char>(*c);
}

// Whether byte c is in class letter cl (%a, %d, ...; an upper-case letter is the complement;
// any other letter stands for itself).
bool ClassMatches(int c, int cl)
{
    bool in = false;
    // The lower-case letter picks the class and an upper-case cl flips the answer: %D matches
    // every byte that is not a digit.
    switch (std::tolower(cl)) {
    case 'a': in = std::isalpha(c); break;
    case 'c': in = std::iscntrl(c); break;
    case 'd': in = std::isdigit(c); break;
    case 'l': in = std::islower(c); break;
    case 'p': in = std::ispunct(c); break;
    case 's': in = std::isspace(c); break;
    case 'u': in = std::isupper(c); break;
    case 'w': in = std::isalnum(c); break;
    case 'x': in = std::isxdigit(c); break;
    case 'z': in = c == 0; break;
    default: return cl == c;
    }
    // Any other escaped byte matches only itself, which is how %% or %. match a literal byte.
    return std::isupper(cl) ? !in : in;
}

// Whether byte c is in the set from p ('[') to close (its ']').
bool SetMatches(int c, const char* p, const char* close)
{
    // in starts true and a leading '^' flips it, so a hit returns in and running off the set
    // returns !in. For example, [^a-z] tried against 'q' hits the range and answers false.
    bool in = true;
    if (p[1] == '^') {
        in = false;
        ++p;
    }
    while (++p < close) {
        if (*p == kEscape) {
            ++p;
            if (ClassMatches(c, Byte(p)))
                return in;
        } else if (p[1] == '-' && p + 2 < close) {
            // A range needs a byte after the dash before close, so in [a-] the dash is a literal
            // byte.
            p += 2;
            if (Byte(p - 2) <= c && c <= Byte(p))
                return in;
        } else if (Byte(p) == c) {
            return in;
        }
    }
    return !in;
}

} // namespace

CPPatternMatcher::CPPatternMatcher(lua_State* L, const char* subject, size_t length)
    : m_state(L), m_begin(subject), m_end(subject + length)
{
    // A state built with the budget's allocator charges the script's own budget. Any other state
    // charges m_own, a fresh budget made from the global limits for this matcher alone.
    m_budget = CPScriptBudget::FromState(L);
    if (!m_budget)
        m_budget = &m_own;
}

void CPPatternMatcher::Charge(ptrdiff_t cost)
{
    m_budget->Charge(m_state, cost);
}

const char* CPPatternMatcher::MatchAt(const char* s, const char* pattern)
{
    // Clearing m_level means an attempt at a new start position begins with no captures left over
    // from the last one.
    m_level = 0;
    return Match(s, pattern);
}

void CPPatternMatcher::ChargeBytes(size_t bytes)
{
    m_budget->ChargeBytes(m_state, bytes);
}

// memchr finds the candidates (bytes equal to the needle's first) and memcmp tries each: both
// charged by the bytes they go through, a miss too.
const char* CPPatternMatcher::FindPlain(const char* from, const char* needle, size_t size)
{
    // An empty needle is found at the position where the search starts.
    if (size == 0)
        return from;
    for (const char* at = from; size_t(m_end - at) >= size; ++at) {
        // span is the number of start positions left that could hold the needle: 10 bytes left and
        // a size of 3 give 8.
        const size_t span = size_t(m_end - at) - size + 1;
        const char* candidate = static_cast<const char*>(std::memchr(at, needle[0], span));
        // memchr is charged for the bytes it skipped, or for the whole span on a miss, so a search
        // costs about the length of text it covers.
        ChargeBytes(candidate ? size_t(candidate - at) : span);
        if (!candidate)
            return nullptr;
        at = candidate;
        // Each candidate costs size more for memcmp. On a mismatch the loop goes on from the byte
        // after the candidate.
        ChargeBytes(size);
        if (std::memcmp(at, needle, size) == 0)
            return at;
    }
    return nullptr;
}

// One past the single-character item at p: a byte, "%x" or a set.
const char* CPPatternMatcher::ItemEnd(const char* p)
{
    const char* start = p;
    switch (*p++) {
    case kEscape:
        // A '%' as the last pattern byte is malformed. luaL_error does not return.
        if (*p == '\0')
            luaL_error(m_state, "malformed pattern (ends with '%%')");
        ++p;
        break;
    case '[':
        if (*p == '^')
            ++p;
        do {                                     // the first byte may be ']' itself
            if (*p == '\0')
                luaL_error(m_state, "malformed pattern (missing ']')");
            // An escaped byte inside a set is skipped, so %] does not close the set.
            if (*p++ == kEscape && *p != '\0')
                ++p;
        } while (*p != ']');
        ++p;
        break;
    default:
        break;
    }
    // Charged by the width of the item: 1 for a plain byte, 2 for %x, and every byte of a set.
    Charge(p - start);
    return p;
}

bool CPPatternMatcher::SingleMatch(const char* s, const char* p, const char* ep)
{
    // Nothing matches past the subject's end, and this is what stops the loops in MaxExpand and
    // MinExpand.
    if (s >= m_end)
        return false;
    // A set is read again for each byte it is tried against, so its whole width is charged on
    // every try.
    Charge(ep - p);
    const int c = Byte(s);
    switch (*p) {
    case '.': return true;
    case kEscape: return ClassMatches(c, Byte(p + 1));
    case '[': return SetMatches(c, p, ep - 1);
    default: return Byte(p) == c;
    }
}

const char* CPPatternMatcher::Match(const char* s, const char* p)
{
    for (;;) {
        // One unit is charged per pattern step, so backtracking keeps paying even on items that
        // fail at once.
        Charge(1);
        switch (*p) {
        case '\0':
            return s;
        case '(':
            // '()' records a position capture, which marks a place and holds no text.
            return p[1] == ')' ? StartCapture(s, p + 2, kPosition) : StartCapture(s, p + 1, kUnfinished);
        case ')':
            return EndCapture(s, p + 1);
        case '$':
            // '$' anchors only as the last pattern byte. Anywhere else it falls through to
            // MatchDefault as a literal.
            if (p[1] == '\0')
                return s == m_end ? s : nullptr;
            break;
        case kEscape:
            if (p[1] == 'b') {
                s = MatchBalance(s, p + 2);
                if (!s)
                    return nullptr;
                // Skips '%', 'b' and the two delimiter bytes.
                p += 4;
                continue;
            }
            if (p[1] == 'f') {
                p += 2;
                if (*p != '[')
                    luaL_error(m_state, "missing '[' after '%%f' in pattern");
                const char* ep = ItemEnd(p);
                // %f[set] is a frontier: the byte before s must be outside the set and the byte at
                // s inside it. The subject's start counts as a zero byte, and at its end Byte(s)
                // reads the terminating zero. For example, %f[%w] matches just before "a" in " a".
                const int previous = s == m_begin ? 0 : Byte(s - 1);
                if (SetMatches(previous, p, ep - 1) || !SetMatches(Byte(s), p, ep - 1))
                    return nullptr;
                p = ep;
                continue;
            }
            if (std::isdigit(Byte(p + 1))) {
                s = MatchBackReference(s, Byte(p + 1));
                if (!s)
                    return nullptr;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }
        const char* next = nullptr;
        // A plain item comes back with next set, and the loop goes on instead of recursing, so
        // recursion depth grows only at items that may backtrack.
        const char* result = MatchDefault(s, p, next);
        if (!next)
            return result;
        s = result;
        p = next;
    }
}

// A single-character item and its quantifier at p. Answers the end of the whole match, or null
// (next stays null); or, when matching goes on with the rest of the pattern, the subject
// position to go on from, and next = where the rest begins.
const char* CPPatternMatcher::MatchDefault(const char* s, const char* p, const char*& next)
{
    const char* ep = ItemEnd(p);
    const bool matched = SingleMatch(s, p, ep);
    switch (*ep) {
    case '?':
        // Tries the rest with the item consumed first; if that fails, or the item did not match,
        // the rest is tried at s without it.
        if (matched)
            if (const char* result = Match(s + 1, ep + 1))
                return result;
        next = ep + 1;
        return s;
    case '*':
        return MaxExpand(s, p, ep);
    case '+':
        // '+' needs one match and then behaves as '*' on the bytes that follow.
        return matched ? MaxExpand(s + 1, p, ep) : nullptr;
    case '-':
        return MinExpand(s, p, ep);
    default:
        if (!matched)
            return nullptr;
        next = ep;
        return s + 1;
    }
}

const char* CPPatternMatcher::MaxExpand(const char* s, const char* p, const char* ep)
{
    // Greedy: counts the longest run, then gives back one byte at a time until the rest matches.
    // For "aaab" and the pattern a*b the run is 3, and the rest matches at once at 'b'.
    ptrdiff_t count = 0;
    while (SingleMatch(s + count, p, ep))
        ++count;
    for (; count >= 0; --count)
        if (const char* result = Match(s + count, ep + 1))
            return result;
    return nullptr;
}

const char* CPPatternMatcher::MinExpand(const char* s, const char* p, const char* ep)
{
    for (;;) {
        // Lazy: tries the rest before each extra byte, so a-b stops at the shortest run that lets
        // b match.
        if (const char* result = Match(s, ep + 1))
            return result;
        if (!SingleMatch(s, p, ep))
            return nullptr;
        ++s;
    }
}

const char* CPPatternMatcher::StartCapture(const char* s, const char* p, ptrdiff_t what)
{
    // kMaxCaptures is the most captures a pattern may open; one more raises an error.
    if (m_level >= kMaxCaptures)
        luaL_error(m_state, "too many captures");
    m_captures[m_level] = {s, what};
    ++m_level;
    const char* result = Match(s, p);
    // A failed branch drops the capture it opened, so backtracking leaves m_level as it found it.
    if (!result)
        --m_level;
    return result;
}

const char* CPPatternMatcher::EndCapture(const char* s, const char* p)
{
    // A ')' closes the innermost capture that is still open.
    const int open = CaptureToClose();
    m_captures[open].length = s - m_captures[open].init;
    const char* result = Match(s, p);
    // On failure the capture is marked open again, so another branch can close it somewhere else.
    if (!result)
        m_captures[open].length = kUnfinished;
    return result;
}

int CPPatternMatcher::CaptureToClose()
{
    for (int level = m_level - 1; level >= 0; --level)
        if (m_captures[level].length == kUnfinished)
            return level;
    // A ')' with no open capture raises. The return value of luaL_error only satisfies the return
    // type.
    return luaL_error(m_state, "invalid pattern capture");
}

// %bxy at p (p points at x): a run from x to its balancing y.
const char* CPPatternMatcher::MatchBalance(const char* s, const char* p)
{
    // %b needs both delimiter bytes before the pattern ends.
    if (p[0] == '\0' || p[1] == '\0')
        luaL_error(m_state, "unbalanced pattern");
    if (s >= m_end || *s != p[0])
        return nullptr;
    const char* start = s;
    int depth = 1;
    while (++s < m_end) {
        // The closer is tested first, so when both delimiters are the same byte its next
        // occurrence ends the run.
        if (*s == p[1]) {
            if (--depth == 0) {
                // Charged by the bytes scanned, whether the run balances or not.
                Charge(s - start);
                return s + 1;
            }
        } else if (*s == p[0]) {
            ++depth;
        }
    }
    Charge(s - start);
    return nullptr;
}

// %1 .. %9: the text of a closed capture again.
const char* CPPatternMatcher::MatchBackReference(const char* s, int digit)
{
    // %0 gives index -1 and is rejected with the same error as a capture that is still open.
    const int index = digit - '1';
    if (index < 0 || index >= m_level || m_captures[index].length == kUnfinished)
        luaL_error(m_state, "invalid capture index");
    const ptrdiff_t length = m_captures[index].length;
    if (length < 0 || m_end - s < length)        // a position capture matches no text
        return nullptr;
    Charge(length);
    return std::memcmp(m_captures[index].init, s, size_t(length)) == 0 ? s + length : nullptr;
}

void CPPatternMatcher::PushCapture(int i, const char* s, const char* e)
{
    // With no captures, index 0 stands for the whole match and any other index is an error.
    if (i >= m_level) {
        if (i != 0)
            luaL_error(m_state, "invalid capture index");
        lua_pushlstring(m_state, s, size_t(e - s));
        return;
    }
    const SPCapture& capture = m_captures[i];
    if (capture.length == kUnfinished)
        luaL_error(m_state, "unfinished capture");
    if (capture.length == kPosition)
        lua_pushinteger(m_state, capture.init - m_begin + 1);
    else
        lua_pushlstring(m_state, capture.init, size_t(capture.length));
}

int CPPatternMatcher::PushCaptures(const char* s, const char* e)
{
    // Without captures the whole match counts as one value, but only when s is given; with s null
    // and no captures nothing is pushed.
    const int count = (m_level == 0 && s) ? 1 : m_level;
    luaL_checkstack(m_state, count, "too many captures");
    for (int i = 0; i < count; ++i)
        PushCapture(i, s, e);
    return count;
}
