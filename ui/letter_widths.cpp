/*
 * Sums cached advances for texts made only of letters below kSimpleLetters, measuring each letter
 * at most once per object, and lays out any other text whole.
 */
#include "letter_widths.h"

namespace ui {

namespace {
constexpr char16_t kSimpleLetters = 0x0530; // up to the end of Cyrillic
} // namespace

LetterWidths::LetterWidths(const QFont &font)
    : m_metrics(font)
    , m_advances(kSimpleLetters, -1)
{
}

double LetterWidths::width(QStringView text)
{
    double sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The first character outside the simple letters drops the partial sum and measures the
        // whole text, so a mixed text costs one full layout.
        if (u < 0x20 || u == 0x00AD || u >= kSimpleLetters || (u >= 0x0300 && u <= 0x036F)
            || (u >= 0x0483 && u <= 0x0489))
            return m_metrics.horizontalAdvance(text.toString());
        double &a = m_advances[u];
        if (a < 0)
            a = m_metrics.horizontalAdvance(c);
        sum += a;
    }
    return sum;
}

} // namespace ui
