/*
 * Builds ESC/POS command bytes, converts text into a printer code page through iconv, and reads a
 * command stream back as the text it would print. Each escpos function returns a short fixed byte
 * sequence, clamping its numeric arguments to one byte. CodePage probes its page once when it is
 * built, and encode() then converts character by character. printedText() skips the commands those
 * functions emit and decodes the remaining bytes from the named page.
 */
#include "platform/till/EscPos.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace till {

namespace escpos {

namespace {

constexpr char ESC = 0x1b;
constexpr char GS = 0x1d;

// Each int is narrowed to a char, so callers keep their arguments within 0..255.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

} // namespace

QByteArray init() { return bytes({ESC, '@'}); }
QByteArray codeTable(int number) { return bytes({ESC, 't', std::clamp(number, 0, 255)}); }
QByteArray align(Align a) { return bytes({ESC, 'a', static_cast<int>(a)}); }
QByteArray bold(bool on) { return bytes({ESC, 'E', on ? 1 : 0}); }
QByteArray doubleHeight(bool on) { return bytes({GS, '!', on ? 0x01 : 0x00}); }
QByteArray feed(int lines) { return bytes({ESC, 'd', std::clamp(lines, 0, 255)}); }
QByteArray cut() { return bytes({GS, 'V', 66, 0}); }

// Milliseconds are rounded up to 2 ms steps and clamped to one byte. 100 gives 50, 101 gives 51, 0
// gives 1 and 600 gives 255. Any pin other than 1 selects 0.
QByteArray drawerPulse(int pin, int onMs, int offMs)
{
    const auto steps = [](int ms) { return std::clamp((ms + 1) / 2, 1, 255); };
    return bytes({ESC, 'p', pin == 1 ? 1 : 0, steps(onMs), steps(offMs)});
}

} // namespace escpos

namespace {

// One iconv conversion, closed on every path.
class Iconv {
public:
    // iconv_open() returns (iconv_t)-1 on failure; ok() checks for it so that the destructor
    // closes only a real descriptor.
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok())
            iconv_close(m_cd);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

} // namespace

// Only a non-empty name that iconv can open from UTF-8 counts as known.
CodePage::CodePage(const QString &name) : m_name(name.trimmed().toLatin1())
{
    Iconv probe(m_name.constData(), "UTF-8");
    m_known = !m_name.isEmpty() && probe.ok();
}

QByteArray CodePage::encode(const QString &text) const
{
    QByteArray out;
    // Without a page, ASCII passes through and anything else becomes '?'. A surrogate pair gives
    // two '?', one per half.
    if (!m_known) {
        for (QChar c : text)
            out.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
        return out;
    }
    Iconv cd(m_name.constData(), "UTF-8");
    // Character by character, so that one the page lacks costs only itself.
    for (int i = 0; i < text.size();) {
        // A surrogate pair is converted together, so a character outside the BMP costs a single
        // '?'.
        const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QByteArray in = text.mid(i, len).toUtf8();
        i += len;
        char buffer[16];
        char *inPtr = in.data();
        size_t inLeft = static_cast<size_t>(in.size());
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            // Resets the descriptor's state so that the next character starts clean after a failed
            // one.
            iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
            out.append('?');
            continue;
        }
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - outLeft));
    }
    return out;
}

// Command bytes are skipped with their arguments and other control bytes are dropped, keeping only
// '\n' and bytes from 0x20 up. ESC a 1, for example, skips three bytes.
QString printedText(const QByteArray &stream, const QString &codePage)
{
    QByteArray kept;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        const auto c = static_cast<unsigned char>(stream.at(i));
        if (c == 0x1b || c == 0x1d) {
            // Each command this program sends has a fixed number of argument bytes.
            const char command = i + 1 < stream.size() ? stream.at(i + 1) : 0;
            // One argument fits ESC t, a, E and d, and GS !.
            int arguments = 1;
            if (command == '@')
                arguments = 0;
            else if (command == 'p')
                arguments = 3;
            else if (c == 0x1d && command == 'V')
                arguments = 2;
            // A trailing ESC with no command byte moves i past the end, which ends the loop.
            i += 1 + arguments;
            continue;
        }
        if (c == '\n' || c >= 0x20)
            kept.append(static_cast<char>(c));
    }
    Iconv cd("UTF-8", codePage.toLatin1().constData());
    // An unknown page falls back to reading the bytes as Latin-1.
    if (!cd.ok())
        return QString::fromLatin1(kept);
    // Four output bytes per input byte covers UTF-8 for one-byte pages. The call's result is
    // ignored, and whatever iconv converted before stopping is kept.
    QByteArray out(kept.size() * 4 + 4, '\0');
    char *inPtr = kept.data();
    size_t inLeft = static_cast<size_t>(kept.size());
    char *outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft);
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return QString::fromUtf8(out);
}

} // namespace till
