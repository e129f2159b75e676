#pragma once

// The input pen picker of the function pen grid: the tags of the enabled pens that the editors
// show, each also as a previous-value entry ("*" and the tag) where the calculation allows one.
// A source is a pen index (0..47) or a pen index plus 48 for the pen's previous value.

#include "core/platform/LocalCodePage.h"
#include "core/record/DeviceText.h"
#include "core/record/PenRules.h"
#include "core/record/SettingImage.h"
#include "ui/editors/common/ListPicker.h"

#include <QString>

#include <vector>

class TagPicker : public ListPicker {
    Q_OBJECT
public:
    static constexpr int kPreviousValue = kPreviousValueSource;

    // which: "X1" or "X2"; calcType: the type of the function pen p being edited; source: the
    // input's current source.
    TagPicker(const SettingImage& image, const DeviceText& codec, const LocalCodePage& codePage,
              const QString& which, int calcType, int pen, int source, QWidget* parent = nullptr);

    // After OK: the source of the selected entry, or the source given in when none is selected.
    int source() const { return m_source; }
    // The source of every list entry, in list order.
    const std::vector<int>& entrySources() const { return m_sources; }

    void done(int result) override;

private:
    std::vector<int> m_sources;
    int m_source;
};
