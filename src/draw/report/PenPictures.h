#pragma once

// The pictures of the report: an analog pen's scale bar with its alarm zones, a discrete pen's
// OFF and ON states, a function pen's calculation, and the display pen groups as a grid. Each is
// a piece of the report's flow, drawn with the texts the report's rows give.

#include "draw/report/ReportPages.h"
#include "draw/report/ReportStyle.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// --- Geometry of the scale bar -------------------------------------------------------------------

// The place of a value on the bar of a plot range, 0 at the low end and 1 at the high end.
struct BarScale {
    double low = 0;
    double high = 1;
    double at(double value) const { return (value - low) / (high - low); }
};
// A plot range places values when both ends are numbers and they differ.
std::optional<BarScale> barScale(const QString& low, const QString& high);

struct ZoneSegment {
    double from; // 0..1 along the bar
    double to;
    int zone; // 0..4
};

struct SetpointMark {
    double at;    // 0..1 along the bar
    int setpoint; // 0..3
    bool outside; // beyond the plot range, shown at its end
};

// Setpoint k (0..3) divides zone k from zone k + 1; a setpoint without a text divides nothing.
// To scale when the plot range places values and the set setpoints rise in order; otherwise the
// zones the setpoints divide are shown side by side in equal widths. Without any setpoint the bar
// has no zones.
struct ZoneBar {
    bool toScale = false;
    std::vector<ZoneSegment> segments;
    std::vector<SetpointMark> marks;
};
ZoneBar zoneBar(const std::optional<BarScale>& scale, const std::array<QString, 4>& setpoints);

// The left edges of labels of the given widths, each as near its centre as the room between left
// and right allows, none overlapping another (given the room).
std::vector<double> spreadLabels(const std::vector<double>& centres,
                                 const std::vector<double>& widths, double left, double right,
                                 double gap);

// --- The pictures
// ---------------------------------------------------------------------------------

struct PenLabel {
    QString tag;
    QColor colour;
};

struct ScaleBarContent {
    PenLabel pen;
    QString unit;
    QString setpointCaption;
    std::array<QString, 4> setpoints;
    QString plotCaption;
    std::optional<std::pair<QString, QString>> plot; // absent on a logarithmic scale
    QString scaleText;                               // the scale's kind, shown without a plot range
    QString rangeCaption;                            // the engineering or usable range
    std::optional<std::pair<QString, QString>> range;
    int normalZone = -1;
    QString normalCaption;
    std::array<QColor, 5> zoneColours;
    QString notToScale;
};
ReportPiece scaleBarPiece(const ReportStyle& style, double width, const ScaleBarContent& content);

struct OnOffState {
    QString word; // the state word, OFF or ON
    QString description;
    QColor colour;
};
ReportPiece onOffPiece(const ReportStyle& style, double width, const PenLabel& pen,
                       const std::array<OnOffState, 2>& states);

struct CalculationContent {
    PenLabel pen;
    QImage picture; // the guide picture; null: the calculation's name in a box
    QString name;
    std::vector<std::pair<QString, QString>> operands; // "X1", its tag; "K1", its value ...
};
ReportPiece calculationPiece(const ReportStyle& style, double width,
                             const CalculationContent& content);

struct GroupSlot {
    QString text;
    std::optional<QColor> colour; // of the pen shown
};
struct GroupRow {
    QString label;
    std::vector<GroupSlot> cells; // the slots in use, from the first
};
ReportPiece groupGridPiece(const ReportStyle& style, double width,
                           const std::vector<GroupRow>& rows, int columns);
