#pragma once
// Widths of many short texts in one font, fast: the sum of their letters' advances, each letter
// measured once. Latin, Greek and Cyrillic letters without combining marks stand one beside the
// other, so their advances add up to the text's width (without kerning, which only narrows the
// plant's names by a pixel or two). A text with anything else (control characters, soft hyphens,
// marks, other scripts, characters beyond the first plane) is laid out whole.

#include <QFont>
#include <QFontMetricsF>
#include <QStringView>
#include <vector>

namespace ui {

class LetterWidths
{
public:
    explicit LetterWidths(const QFont &font);

    double width(QStringView text);
    const QFontMetricsF &metrics() const { return m_metrics; }

private:
    QFontMetricsF m_metrics;
    std::vector<double> m_advances; // by letter below kSimpleLetters; -1: not yet measured
};

} // namespace ui
