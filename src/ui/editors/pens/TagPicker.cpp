/*
 * Lists pen tags and keeps the source number of every row in a parallel vector, so the selected
 * row index is enough to get the source back. The constructor fills both together and selects the
 * current source; done() reads the selection before handing over to the base class.
 */
#include "ui/editors/pens/TagPicker.h"

#include "core/record/PenRules.h"

#include <QComboBox>

#include <algorithm>
#include <iterator>

TagPicker::TagPicker(const SettingImage& image, const DeviceText& codec,
                     const LocalCodePage& /*codePage*/, const QString& which, int calcType, int pen,
                     int source, QWidget* parent)
    : ListPicker(codec.locale().uiLang, {"ﾀｸﾞ選択", "Tag select"}, parent), m_source(source) {

    const auto tag = [&](int q) { return codec.uiField(image.penTag[q]); };
    // An F value calculation cannot take its own value as X2.
    const bool skipSelf = calcType == CalcFValue && which == QStringLiteral("X2");
    for (int q = 0; q < kPenCount; ++q) {
        if (isOfferedPen(image, image.sysInputChannels, q) && !(skipSelf && q == pen)) {
            list()->addItem(tag(q));
            m_sources.push_back(q);
        }
    }
    // Pen 3 gives source 51 here. The skip above is not repeated, so a pen's own previous value
    // stays selectable.
    if (pen < kInputPenSlots || takesPreviousValues(calcType)) {
        for (int q = 0; q < kPenCount; ++q) {
            if (isOfferedPen(image, image.sysInputChannels, q)) {
                list()->addItem(QStringLiteral("*") + tag(q));
                m_sources.push_back(q + kPreviousValue);
            }
        }
    }
    // A source that is no longer offered selects no row, and OK then leaves it unchanged.
    const auto found = std::find(m_sources.begin(), m_sources.end(), source);
    list()->setCurrentIndex(
        found == m_sources.end() ? -1 : static_cast<int>(std::distance(m_sources.begin(), found)));
}

void TagPicker::done(int result) {
    const int index = list()->currentIndex();
    if (result == QDialog::Accepted && index >= 0 && index < static_cast<int>(m_sources.size())) {
        m_source = m_sources[static_cast<std::size_t>(index)];
    }
    ListPicker::done(result);
}
