#pragma once

// The report as a flow of pieces laid one under another, and its pages: where a page breaks,
// which pieces stay together, and which headings open a page that continues a table.

#include <QRectF>

#include <cstddef>
#include <functional>
#include <vector>

class QPainter;

struct ReportPiece {
    double height = 0;
    // Space above the piece; dropped at the top of a page.
    double spaceBefore = 0;
    // A heading, or a picture in front of its table: never the last piece of a page.
    bool keepWithNext = false;
    bool pageBreakBefore = false;
    // The headings repeated above this piece when it opens a page: an index into the flow's
    // continuations, or -1.
    int continuation = -1;
    std::function<void(QPainter&, const QRectF&)> paint;
};

struct ReportFlow {
    std::vector<ReportPiece> pieces;
    std::vector<std::vector<ReportPiece>> continuations;

    int addContinuation(std::vector<ReportPiece> headings) {
        continuations.push_back(std::move(headings));
        return int(continuations.size()) - 1;
    }
};

struct PlacedPiece {
    const ReportPiece* piece;
    double top;
    // The piece's index in the flow; -1 for a repeated heading.
    int index;
};

using ReportPage = std::vector<PlacedPiece>;

// The fewest rows of a table that a page starts or ends it with, where the table has so many.
inline constexpr std::size_t kMinTableRows = 3;

// Breaks the flow into pages of the given height. A piece that does not fit, with the pieces
// it keeps with, opens the next page below its continuation headings; a piece taller than a page
// is placed at the top of one anyway. A heading keeps with the first rows of the table it opens,
// and a table continued on a new page carries at least its last kMinTableRows rows.
std::vector<ReportPage> paginate(const ReportFlow& flow, double pageHeight);
