/*
 * Turns a pen's settings into report pieces: each builder fixes a height first and leaves a paint
 * closure that later draws into the rectangle it is given. The geometry functions at the top draw
 * nothing; they turn number texts into a scale, zones, marks and label places, which the scale
 * bar's closure asks for when it paints. The closures copy their content but hold the style by
 * reference, so the style must outlive every piece built with it. What a closure draws has to fit
 * the height announced before, which is why text that can grow a piece is laid out in the builder
 * and not while painting.
 */
#include "draw/report/PenPictures.h"

#include "core/record/NumberText.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numeric>

// --- Geometry of the scale bar -------------------------------------------------------------------

namespace {

// The value of a number text as the recorder reads it; nullopt for an empty text.
std::optional<double> numberValue(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // Number texts are ASCII in every code page.
    const QByteArray ascii = trimmed.toLatin1();
    // The view points into the byte array, so the array has to be a named local that lives through
    // the call.
    const double value =
        decimalValue(std::string_view(ascii.constData(), std::size_t(ascii.size())));
    // An infinite or undefined result counts as no number, just like an empty text, so the callers
    // compare and divide finite values only.
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// There is no scale when either end has no number or when both are equal, since a value has no
// place between two equal ends. A low end above the high end is accepted and kept in that order;
// zoneBar draws such a bar from right to left.
std::optional<BarScale> barScale(const QString& low, const QString& high) {
    const std::optional<double> l = numberValue(low);
    const std::optional<double> h = numberValue(high);
    if (!l || !h || *l == *h) {
        return std::nullopt;
    }
    return BarScale{*l, *h};
}

// Setpoints without a number are skipped, but the others keep their index, and the index names the
// zones: the bar starts with the zone of the first one's index, and after setpoint k comes zone k
// + 1. With a plot of 0 to 100 and the setpoints "", "20", "", "80" the marks lie at 0.2 and 0.8,
// and the segments are zone 1 up to 0.2, zone 2 up to 0.8 and zone 4 to the end.
ZoneBar zoneBar(const std::optional<BarScale>& scale, const std::array<QString, 4>& setpoints) {
    std::vector<std::pair<int, double>> set; // setpoint, value
    for (int k = 0; k < 4; ++k) {
        if (const std::optional<double> v = numberValue(setpoints[std::size_t(k)])) {
            set.emplace_back(k, *v);
        }
    }
    ZoneBar bar;
    // Without setpoints there are no marks and no segments; the painter tests for the empty
    // segments before it looks at toScale.
    if (set.empty()) {
        return bar;
    }
    // Equal neighbours still count as rising and give a segment of no width. A falling pair would
    // make segments overlap on a true scale, so it switches the whole bar to equal steps.
    bool rising = true;
    for (std::size_t i = 1; i < set.size(); ++i) {
        rising = rising && set[i].second >= set[i - 1].second;
    }
    bar.toScale = scale.has_value() && rising;

    // The boundaries along the bar: to scale the setpoints' places, else equal steps.
    std::vector<double> at;
    for (std::size_t i = 0; i < set.size(); ++i) {
        // The place for a bar that is not to scale: three setpoints stand at 0.25, 0.5 and 0.75,
        // whatever their values.
        double a = double(i + 1) / double(set.size() + 1);
        bool outside = false;
        if (bar.toScale) {
            // The flag has to be taken before the clamp, which moves a setpoint beyond the plot
            // range onto the bar's end. The painter then draws its mark hollow.
            a = scale->at(set[i].second);
            outside = a < 0 || a > 1;
            a = std::clamp(a, 0.0, 1.0);
        }
        at.push_back(a);
        bar.marks.push_back({a, set[i].first, outside});
    }
    // An inverted plot range runs the zones from right to left.
    const bool reversed = bar.toScale && scale->high < scale->low;
    // With a plot of 100 to 0 the setpoints 20 and 80 lie at 0.8 and 0.2, so the walk through the
    // zones starts at 1.0 and ends at 0.0. The scale is read only when toScale holds, which
    // implies that there is one.
    double from = reversed ? 1.0 : 0.0;
    int zone = set.front().first;
    // One round more than there are setpoints: the last one closes the bar with the zone above the
    // highest setpoint. Taking the smaller and the larger end keeps from <= to in every segment,
    // in a reversed bar too.
    for (std::size_t i = 0; i <= set.size(); ++i) {
        const double to = i < set.size() ? at[i] : (reversed ? 0.0 : 1.0);
        bar.segments.push_back({std::min(from, to), std::max(from, to), zone});
        if (i < set.size()) {
            from = to;
            zone = set[i].first + 1;
        }
    }
    return bar;
}

// Gives the left edge of each label, in the order of the input, as near to its centre as the
// neighbours allow. With left 0, right 100, gap 4, widths of 20 and centres 50, 55 and 95 the
// labels start at 40, 45 and 80; the push to the right makes that 40, 64 and 88, and the way back
// from the right end 32, 56 and 80.
std::vector<double> spreadLabels(const std::vector<double>& centres,
                                 const std::vector<double>& widths, double left, double right,
                                 double gap) {
    const std::size_t n = centres.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // The centres of an inverted plot range come in falling order, so neighbours are found by
    // sorting indices. The stable sort keeps labels with the same centre in the order they were
    // given.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return centres[a] < centres[b]; });
    std::vector<double> lefts(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = order[i];
        // The inner maximum keeps the upper bound from falling below the lower one, which
        // std::clamp does not allow; a label wider than the whole space starts at the left edge.
        lefts[k] = std::clamp(centres[k] - widths[k] / 2, left, std::max(left, right - widths[k]));
    }
    // Push to the right past each left neighbour, then back from the right end.
    for (std::size_t i = 1; i < n; ++i) {
        const std::size_t k = order[i];
        const std::size_t before = order[i - 1];
        lefts[k] = std::max(lefts[k], lefts[before] + widths[before] + gap);
    }
    for (std::size_t i = n; i-- > 0;) {
        const std::size_t k = order[i];
        const double limit = i + 1 < n ? lefts[order[i + 1]] - gap : right;
        // The left edge wins over the gap: when the labels together are wider than the space, they
        // overlap at the left rather than leave it.
        lefts[k] = std::max(left, std::min(lefts[k], limit - widths[k]));
    }
    return lefts;
}

// --- Drawing helpers
// -------------------------------------------------------------------------------

namespace {

// The scale bar, the ON/OFF states and the calculation all start at this column, so their pictures
// line up under each other. The group grid has a label column of its own.
constexpr double kLeftColumn = 96;  // points: the pen's colour and tag, the captions
constexpr double kRightMargin = 10; // points

// The pen's colour and tag, left of a picture, centred on y.
void drawPenLabel(QPainter& p, const ReportStyle& style, const PenLabel& pen, double left,
                  double centreY) {
    const double side = style.pt(10);
    style.swatch(p, QRectF(left, centreY - side / 2, side, side), pen.colour);
    // A wide tag is set smaller rather than run into the picture.
    const double room = style.pt(kLeftColumn - 6) - side - style.pt(4);
    WrappedText tag = style.line(pen.tag, style.font(9, true));
    if (tag.width > room) {
        // The size shrinks in proportion to the excess: a tag 95 points wide at size 9 is set at 9
        // * 76 / 95 = 7.2. The size stops at 5 to stay readable, so an extremely long tag can
        // still be wider than the room.
        tag = style.line(pen.tag, style.font(std::max(5.0, 9 * room / tag.width), true));
    }
    ReportStyle::draw(p, tag, QPointF(left + side + style.pt(4), centreY - tag.height / 2),
                      ReportStyle::ink());
}

void drawCaption(QPainter& p, const ReportStyle& style, const QString& text, double left,
                 double centreY) {
    // The scale bar passes an empty text when there is no plot range to caption.
    if (text.isEmpty()) {
        return;
    }
    const WrappedText caption = style.line(text, style.font(6.5));
    ReportStyle::draw(p, caption, QPointF(left, centreY - caption.height / 2),
                      ReportStyle::muted());
}

// A small label with a frame, centred on a point; filled black for emphasis.
void drawChip(QPainter& p, const ReportStyle& style, const WrappedText& text, QPointF centre,
              bool emphasised) {
    // The frame adds 2 points at either side of the text and half a point above and below; the
    // text is drawn at the same inset, so both numbers change together.
    const QRectF box(centre.x() - text.width / 2 - style.pt(2),
                     centre.y() - text.height / 2 - style.pt(0.5), text.width + style.pt(4),
                     text.height + style.pt(1));
    p.save();
    p.setPen(QPen(Qt::black, style.pt(0.4)));
    p.setBrush(emphasised ? QColor(Qt::black) : QColor(Qt::white));
    p.drawRoundedRect(box, style.pt(1.5), style.pt(1.5));
    p.restore();
    ReportStyle::draw(p, text, QPointF(box.left() + style.pt(2), box.top() + style.pt(0.5)),
                      emphasised ? QColor(Qt::white) : QColor(Qt::black));
}

// Zones are told apart by hatching as well as by colour; the normal zone stays plain.
int hatchOf(int zone, int normalZone) {
    if (zone == normalZone) {
        return 0;
    }
    // Zones 0 and 4 share a pattern, but they never touch in a bar from zoneBar, because zone 0 is
    // always followed by zone 1.
    static constexpr int kHatch[5] = {4, 1, 3, 2, 4};
    return kHatch[std::clamp(zone, 0, 4)];
}

} // namespace

// --- Scale bar ---------------------------------------------------------------------------------

ReportPiece scaleBarPiece(const ReportStyle& style, double width, const ScaleBarContent& content) {
    const double pad = style.pt(4);
    const double labelsH = style.pt(10);
    const double leaderH = style.pt(5);
    const double barH = style.pt(16);
    const double endsH = style.pt(11);
    const double rangeH = content.range ? style.pt(12) : 0;

    ReportPiece piece;
    // The rows from top to bottom: setpoint values, leaders, bar, plot range, and the second range
    // if there is one. That makes 50 points without the second range and 62 with it. The closure
    // captures the same row heights, so a changed row moves both the height and the drawing.
    piece.height = pad + labelsH + leaderH + barH + endsH + rangeH + pad;
    piece.keepWithNext = true;
    const double w = width;
    piece.paint = [content, &style, pad, labelsH, leaderH, barH, endsH, rangeH,
                   w](QPainter& p, const QRectF& rect) {
        const double x0 = rect.left() + style.pt(kLeftColumn);
        const double x1 = rect.left() + w - style.pt(kRightMargin);
        const double span = x1 - x0;
        const double yLabels = rect.top() + pad;
        const double yBar = yLabels + labelsH + leaderH;
        const double yEnds = yBar + barH;
        const double yRange = yEnds + endsH;
        // Turns a fraction along the bar, as zoneBar and BarScale give it, into a horizontal page
        // position.
        const auto x = [&](double at) { return x0 + at * span; };

        // A plot range can be present and still give no scale, for instance with a blank end. The
        // zones then run in equal steps, while the texts of the range are printed all the same.
        const std::optional<BarScale> scale =
            content.plot ? barScale(content.plot->first, content.plot->second) : std::nullopt;
        const ZoneBar bar = zoneBar(scale, content.setpoints);

        drawCaption(p, style, content.setpointCaption, rect.left(), yLabels + labelsH / 2);
        drawPenLabel(p, style, content.pen, rect.left(), yBar + barH / 2);
        drawCaption(p, style, content.plot ? content.plotCaption : QString(), rect.left(),
                    yEnds + endsH / 2);
        if (content.range) {
            drawCaption(p, style, content.rangeCaption, rect.left(), yRange + rangeH / 2);
        }

        // Zones: colour, hatching, the number as the report counts zones, the normal zone framed.
        const QRectF barRect(x0, yBar, span, barH);
        // The white ground is all that fills the bar when no setpoint is set and so no segment
        // follows.
        p.fillRect(barRect, Qt::white);
        const QFont chipFont = style.font(6.5, true);
        for (const ZoneSegment& s : bar.segments) {
            const QRectF r(x(s.from), yBar, x(s.to) - x(s.from), barH);
            p.fillRect(r, content.zoneColours[std::size_t(std::clamp(s.zone, 0, 4))]);
            style.hatch(p, r, hatchOf(s.zone, content.normalZone));
        }
        // Outline and boundaries come after all the fills, since a later zone's fill would cover
        // half of a line drawn before it. The heavy frame of the normal zone comes last for the
        // same reason.
        p.save();
        p.setPen(QPen(Qt::black, style.pt(0.6)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(barRect);
        for (const SetpointMark& m : bar.marks) {
            p.drawLine(QPointF(x(m.at), yBar), QPointF(x(m.at), yBar + barH));
        }
        p.setPen(QPen(Qt::black, style.pt(1.8)));
        for (const ZoneSegment& s : bar.segments) {
            if (s.zone == content.normalZone) {
                // The inset is half the pen's 1.8 points, so the heavy line lies wholly inside the
                // normal zone and does not spill over its neighbours.
                p.drawRect(
                    QRectF(x(s.from), yBar, x(s.to) - x(s.from), barH)
                        .adjusted(style.pt(0.9), style.pt(0.9), -style.pt(0.9), -style.pt(0.9)));
            }
        }
        p.restore();
        for (const ZoneSegment& s : bar.segments) {
            const double segment = x(s.to) - x(s.from);
            const bool normal = s.zone == content.normalZone;
            // Zones are numbered from 0, as the normal zone setting counts them.
            const QString number = QString::number(s.zone);
            WrappedText chip = style.line(
                normal ? number + QLatin1Char(' ') + content.normalCaption : number, chipFont);
            // A chip's frame is 4 points wider than its text, and the 6 points here leave one more
            // at either side. If number and caption do not fit, the number is tried alone; a zone
            // too narrow even for that gets no chip and is told by its colour and hatching.
            if (chip.width + style.pt(6) > segment) {
                chip = style.line(number, chipFont);
            }
            if (chip.width + style.pt(6) <= segment) {
                drawChip(p, style, chip, QPointF(x(s.from) + segment / 2, yBar + barH / 2), normal);
            }
        }

        // Setpoints: a mark on the bar's top edge, the value above it.
        const QFont valueFont = style.font(7);
        // Labels, centres, widths and the places from spreadLabels all run parallel to bar.marks,
        // so one index serves them all below.
        std::vector<WrappedText> labels;
        std::vector<double> centres;
        std::vector<double> widths;
        for (const SetpointMark& m : bar.marks) {
            labels.push_back(style.line(content.setpoints[std::size_t(m.setpoint)], valueFont));
            centres.push_back(x(m.at));
            widths.push_back(labels.back().width);
        }
        // The values may reach 8 points past either end of the bar, which at the right stays
        // within the margin of 10.
        const std::vector<double> lefts =
            spreadLabels(centres, widths, x0 - style.pt(8), x1 + style.pt(8), style.pt(4));
        p.save();
        for (std::size_t i = 0; i < bar.marks.size(); ++i) {
            // The triangle's tip stays at the setpoint's true place even when its label was pushed
            // aside; the thin leader joins the label's middle to the triangle. Solid black is a
            // setpoint on the bar, white one that was clamped to its end.
            const double mx = centres[i];
            QPainterPath head;
            head.moveTo(mx, yBar);
            head.lineTo(mx - style.pt(2.5), yBar - style.pt(3.5));
            head.lineTo(mx + style.pt(2.5), yBar - style.pt(3.5));
            head.closeSubpath();
            p.fillPath(head, bar.marks[i].outside ? QColor(Qt::white) : QColor(Qt::black));
            p.setPen(QPen(Qt::black, style.pt(0.5)));
            p.drawPath(head);
            p.setPen(QPen(ReportStyle::muted(), style.pt(0.4)));
            p.drawLine(QPointF(lefts[i] + widths[i] / 2, yLabels + labelsH),
                       QPointF(mx, yBar - style.pt(3.5)));
            ReportStyle::draw(p, labels[i], QPointF(lefts[i], yLabels + labelsH - labels[i].height),
                              ReportStyle::ink());
        }
        p.restore();

        // The plot range at the bar's ends, with the unit; without one, the kind of scale.
        const QFont endFont = style.font(7);
        // The ends show the texts as they were set, not the parsed numbers, so their decimals are
        // kept. The unit follows the high end only.
        if (content.plot) {
            const WrappedText low = style.line(content.plot->first, endFont);
            QString highText = content.plot->second;
            if (!content.unit.isEmpty()) {
                highText += QLatin1Char(' ') + content.unit;
            }
            const WrappedText high = style.line(highText, endFont);
            ReportStyle::draw(p, low, QPointF(x0, yEnds + style.pt(1)), ReportStyle::ink());
            ReportStyle::draw(p, high, QPointF(x1 - high.width, yEnds + style.pt(1)),
                              ReportStyle::ink());
        } else if (!content.scaleText.isEmpty()) {
            ReportStyle::draw(p, style.line(content.scaleText, endFont),
                              QPointF(x0, yEnds + style.pt(1)), ReportStyle::ink());
        }
        // The note shares the row of the end texts and is centred under the bar. A bar without
        // zones has nothing that could be out of scale and gets no note.
        if (!bar.segments.empty() && !bar.toScale) {
            const WrappedText note = style.line(content.notToScale, style.font(6.5));
            ReportStyle::draw(p, note, QPointF(x0 + (span - note.width) / 2, yEnds + style.pt(1)),
                              ReportStyle::muted());
        }

        // The engineering or usable range as a dimension line under the plot range.
        if (content.range) {
            const WrappedText text = style.line(
                content.range->first + QStringLiteral(" – ") + content.range->second, endFont);
            const double cy = yRange + rangeH / 2;
            const std::optional<BarScale> inner =
                barScale(content.range->first, content.range->second);
            // The line needs numbers for both ranges. If either has no scale, the text of the
            // range still appears, at the bar's left end.
            if (scale && inner) {
                // Either range may be inverted, hence the smaller and larger of the two places.
                // With a plot of 0 to 100 and a range of -20 to 50 the places are -0.2 and 0.5:
                // the line runs from 0 to 0.5, with an arrowhead at the left and a tick at the
                // right.
                const double a = scale->at(inner->low);
                const double b = scale->at(inner->high);
                const double left = x(std::clamp(std::min(a, b), 0.0, 1.0));
                const double right = x(std::clamp(std::max(a, b), 0.0, 1.0));
                p.save();
                p.setPen(QPen(Qt::black, style.pt(0.6)));
                p.drawLine(QPointF(left, cy), QPointF(right, cy));
                // An end beyond the plot range points on past the bar; an end inside it is a tick.
                const auto end = [&](double at, bool beyond, double outward) {
                    if (!beyond) {
                        p.drawLine(QPointF(at, cy - style.pt(3)), QPointF(at, cy + style.pt(3)));
                        return;
                    }
                    QPainterPath head;
                    head.moveTo(at + outward * style.pt(4), cy);
                    head.lineTo(at, cy - style.pt(2.5));
                    head.lineTo(at, cy + style.pt(2.5));
                    head.closeSubpath();
                    p.fillPath(head, Qt::black);
                };
                end(left, std::min(a, b) < 0, -1);
                end(right, std::max(a, b) > 1, 1);
                p.restore();
                // The text sits in the middle of the line if at least 8 points of line remain
                // around it. Otherwise it goes to the right of the line, or to the left when it
                // would pass the right margin.
                double tx = (left + right - text.width) / 2;
                if (text.width + style.pt(8) > right - left) {
                    // Beside the line, where there is room.
                    tx = right + style.pt(4) + text.width <= x1 + style.pt(kRightMargin)
                             ? right + style.pt(4)
                             : left - style.pt(4) - text.width;
                }
                // The white box interrupts the line behind the text, so it must be painted after
                // the line and before the text.
                const QRectF behind(tx - style.pt(2), cy - text.height / 2,
                                    text.width + style.pt(4), text.height);
                p.fillRect(behind, Qt::white);
                ReportStyle::draw(p, text, QPointF(tx, cy - text.height / 2), ReportStyle::ink());
            } else {
                ReportStyle::draw(p, text, QPointF(x0, cy - text.height / 2), ReportStyle::ink());
            }
        }
    };
    return piece;
}

// --- OFF and ON --------------------------------------------------------------------------------

ReportPiece onOffPiece(const ReportStyle& style, double width, const PenLabel& pen,
                       const std::array<OnOffState, 2>& states) {
    ReportPiece piece;
    piece.height = style.pt(24);
    piece.keepWithNext = true;
    piece.paint = [&style, pen, states, width](QPainter& p, const QRectF& rect) {
        const double cy = rect.top() + rect.height() / 2;
        drawPenLabel(p, style, pen, rect.left(), cy);
        // Both states get half of the space between the left column and the right margin, so the
        // second one starts at the same place for every pen, however long the first one's text is.
        const double column = (width - style.pt(kLeftColumn + kRightMargin)) / 2;
        for (std::size_t i = 0; i < states.size(); ++i) {
            const OnOffState& s = states[i];
            const double left = rect.left() + style.pt(kLeftColumn) + double(i) * column;
            const WrappedText word = style.line(s.word, style.font(8, true));
            // The minimum width of 30 points gives short words boxes of equal size; a longer word
            // widens its box and moves the description along.
            const QRectF box(left, cy - style.pt(7),
                             std::max(style.pt(30), word.width + style.pt(8)), style.pt(14));
            style.swatch(p, box, s.colour);
            ReportStyle::draw(p, word,
                              QPointF(box.center().x() - word.width / 2, cy - word.height / 2),
                              textOn(s.colour));
            const WrappedText description = style.line(s.description, style.font(9));
            ReportStyle::draw(p, description,
                              QPointF(box.right() + style.pt(6), cy - description.height / 2),
                              ReportStyle::ink());
        }
    };
    return piece;
}

// --- Calculation -------------------------------------------------------------------------------

ReportPiece calculationPiece(const ReportStyle& style, double width,
                             const CalculationContent& content) {
    const double pad = style.pt(4);
    const double available = width - style.pt(kLeftColumn + kRightMargin);
    const double pictureW = std::min(available, style.pt(340));
    // The height follows the picture's proportions: 680 by 200 pixels at a width of 340 points
    // gives 100 points. pictureW is a double and comes first, so the division is not an integer
    // one. A null picture has no width to divide by and gets a box of 36 points for the name.
    const double pictureH = content.picture.isNull()
                                ? style.pt(36)
                                : pictureW * content.picture.height() / content.picture.width();

    // The operands in a row under the picture, as many lines as they need.
    struct Placed {
        WrappedText text;
        QPointF at;
    };
    std::vector<Placed> legend;
    const QFont legendFont = style.font(8);
    double lx = 0;
    double ly = 0;
    double lineH = 0;
    for (const auto& [name, value] : content.operands) {
        WrappedText t = style.line(name + QStringLiteral(" = ") + value, legendFont);
        // The test for lx > 0 keeps an operand wider than the line from leaving an empty line
        // before it. With 200 points available and three operands of 80, the second starts at 94;
        // the third would start at 188 and end at 268, so it begins the next line.
        if (lx > 0 && lx + t.width > available) {
            lx = 0;
            ly += lineH;
        }
        // The height is the largest of all operands so far and is not reset for a new line.
        lineH = std::max(lineH, t.height);
        legend.push_back({t, QPointF(lx, ly)});
        lx += t.width + style.pt(14);
    }
    // ly is the top of the last line, so that line's own height is still to be added.
    const double legendH = legend.empty() ? 0 : ly + lineH;

    ReportPiece piece;
    piece.height = pad + pictureH + (legend.empty() ? 0 : style.pt(3) + legendH) + pad;
    piece.keepWithNext = true;
    piece.paint = [&style, content, pad, pictureW, pictureH, legend](QPainter& p,
                                                                     const QRectF& rect) {
        const double left = rect.left() + style.pt(kLeftColumn);
        const QRectF target(left, rect.top() + pad, pictureW, pictureH);
        drawPenLabel(p, style, content.pen, rect.left(), target.center().y());
        if (!content.picture.isNull()) {
            p.drawImage(target, content.picture);
        } else {
            p.save();
            p.setPen(QPen(Qt::black, style.pt(0.8)));
            p.setBrush(ReportStyle::shade());
            p.drawRoundedRect(target, style.pt(4), style.pt(4));
            p.restore();
            const WrappedText name = style.line(content.name, style.font(10, true));
            ReportStyle::draw(p, name,
                              QPointF(target.center().x() - name.width / 2,
                                      target.center().y() - name.height / 2),
                              ReportStyle::ink());
        }
        for (const Placed& item : legend) {
            // The stored places are relative to the legend's top left corner, 3 points under the
            // picture, the same 3 points that the piece's height counts.
            ReportStyle::draw(p, item.text, QPointF(left, target.bottom() + style.pt(3)) + item.at,
                              ReportStyle::ink());
        }
    };
    return piece;
}

// --- Display pen groups ------------------------------------------------------------------------

ReportPiece groupGridPiece(const ReportStyle& style, double width,
                           const std::vector<GroupRow>& rows, int columns) {
    // The number of columns divides the width, so it must be above zero.
    const double headerH = style.pt(12);
    const double labelW = style.pt(62);
    const double gap = style.pt(1.5);
    const double pad = style.pt(2);
    const double cellW = (width - labelW) / columns;
    const double textW = cellW - 2 * gap - 2 * pad;

    // "[NNN]TAG" as the number over the tag; any other text alone. Rows grow with their cells.
    struct Cell {
        WrappedText number;
        WrappedText tag;
        std::optional<QColor> colour;
    };
    struct Row {
        WrappedText label;
        std::vector<Cell> cells;
        double height;
    };
    std::vector<Row> laid;
    for (const GroupRow& row : rows) {
        Row r{style.wrap(row.label, style.font(8, true), labelW - style.pt(4)), {}, style.pt(26)};
        for (const GroupSlot& slot : row.cells) {
            // "[012]TAG" has its bracket at index 4 and splits into "[012]" and "TAG". A text
            // without a bracket gives -1 and one that starts with it gives 0; both stay whole, in
            // the number's place, with the tag left empty.
            const qsizetype close = slot.text.indexOf(QLatin1Char(']'));
            Cell c;
            c.colour = slot.colour;
            if (close > 0) {
                c.number = style.wrap(slot.text.left(close + 1), style.font(6.5), textW);
                c.tag = style.wrap(slot.text.mid(close + 1), style.font(7.5, true), textW);
            } else {
                c.number = style.wrap(slot.text, style.font(7), textW);
            }
            // The tallest cell sets the height of its row, never below the 26 points the row
            // starts with; the label, which may wrap too, can raise it further.
            r.height = std::max(r.height, c.number.height + c.tag.height + 2 * (gap + pad));
            r.cells.push_back(std::move(c));
        }
        r.height = std::max(r.height, r.label.height + 2 * gap);
        laid.push_back(std::move(r));
    }

    ReportPiece piece;
    piece.height = headerH + style.pt(4);
    for (const Row& r : laid) {
        piece.height += r.height;
    }
    piece.paint = [&style, laid, columns, headerH, labelW, gap, cellW](QPainter& p,
                                                                       const QRectF& rect) {
        const QFont headFont = style.font(7, true);
        for (int c = 0; c < columns; ++c) {
            // Columns count from 1 and are padded to two digits: "01", "02".
            const WrappedText head =
                style.line(QStringLiteral("%1").arg(c + 1, 2, 10, QLatin1Char('0')), headFont);
            ReportStyle::draw(p, head,
                              QPointF(rect.left() + labelW + (c + 0.5) * cellW - head.width / 2,
                                      rect.top() + (headerH - head.height) / 2),
                              ReportStyle::ink());
        }
        double top = rect.top() + headerH;
        for (const Row& r : laid) {
            ReportStyle::draw(p, r.label,
                              QPointF(rect.left(), top + (r.height - r.label.height) / 2),
                              ReportStyle::ink());
            for (int c = 0; c < columns; ++c) {
                // The gap is taken off on every side, so neighbouring cells stand two gaps, or 3
                // points, apart.
                const QRectF cell(rect.left() + labelW + c * cellW + gap, top + gap,
                                  cellW - 2 * gap, r.height - 2 * gap);
                // A row may hold fewer cells than there are columns; the index has to be checked
                // before the cell is read.
                if (std::size_t(c) >= r.cells.size()) {
                    // A slot the display does not use.
                    p.fillRect(cell, ReportStyle::shade());
                    style.hatch(p, cell, 1);
                    continue;
                }
                const Cell& slot = r.cells[std::size_t(c)];
                const QColor background = slot.colour.value_or(QColor(Qt::white));
                style.swatch(p, cell, background);
                const QColor ink = slot.colour ? textOn(background) : ReportStyle::muted();
                // Number and tag are centred in the cell as one block, so a cell without a tag
                // shows its text in the middle.
                double y = cell.center().y() - (slot.number.height + slot.tag.height) / 2;
                ReportStyle::draw(p, slot.number,
                                  QPointF(cell.center().x() - slot.number.width / 2, y), ink);
                y += slot.number.height;
                ReportStyle::draw(p, slot.tag, QPointF(cell.center().x() - slot.tag.width / 2, y),
                                  ink);
            }
            top += r.height;
        }
    };
    return piece;
}
