#include "draw/report/ReportPages.h"

#include <algorithm>

std::vector<ReportPage> paginate(const ReportFlow& flow, double pageHeight) {
    std::vector<ReportPage> pages(1);
    double y = 0;
    // Nothing but repeated headings on the page so far: breaking again would not help.
    bool fresh = true;
    const auto newPage = [&](int continuation) {
        pages.emplace_back();
        y = 0;
        fresh = true;
        if (continuation < 0) {
            return;
        }
        for (const ReportPiece& heading : flow.continuations[std::size_t(continuation)]) {
            pages.back().push_back({&heading, y, -1});
            y += heading.height;
        }
    };
    const std::size_t n = flow.pieces.size();
    // A table's rows: the pieces after i that continue under the same headings as it.
    const auto tableEnd = [&](std::size_t i) {
        const int c = flow.pieces[i].continuation;
        std::size_t end = i + 1;
        while (c >= 0 && end < n && flow.pieces[end].continuation == c &&
               !flow.pieces[end].pageBreakBefore) {
            ++end;
        }
        return end;
    };
    const auto heightOf = [&](std::size_t from, std::size_t to) {
        double h = flow.pieces[from].height;
        for (std::size_t k = from + 1; k < to; ++k) {
            h += flow.pieces[k].spaceBefore + flow.pieces[k].height;
        }
        return h;
    };
    // The piece, the pieces it keeps with, and the one after them; when that one opens a table,
    // the table's first rows too, so that a heading never ends a page with less under it.
    const auto runHeight = [&](std::size_t i) {
        std::size_t last = i;
        while (flow.pieces[last].keepWithNext && last + 1 < n) {
            ++last;
        }
        if (last > i && flow.pieces[last].continuation >= 0) {
            last = std::min(tableEnd(last), last + kMinTableRows) - 1;
        }
        return heightOf(i, last + 1);
    };
    for (std::size_t i = 0; i < n; ++i) {
        const ReportPiece& piece = flow.pieces[i];
        // The last rows of a table go to the next page together, never fewer of them.
        const std::size_t end = piece.continuation >= 0 ? tableEnd(i) : i + 1;
        const bool tail = piece.continuation >= 0 && end - i == kMinTableRows;
        if (piece.pageBreakBefore && !(pages.size() == 1 && pages.front().empty())) {
            newPage(piece.continuation);
        } else if (!fresh && y + piece.spaceBefore + runHeight(i) > pageHeight) {
            newPage(piece.continuation);
        } else if (!fresh && tail && y + piece.spaceBefore + heightOf(i, end) > pageHeight) {
            newPage(piece.continuation);
        }
        if (!fresh) {
            y += piece.spaceBefore;
        }
        pages.back().push_back({&piece, y, int(i)});
        y += piece.height;
        fresh = false;
    }
    return pages;
}
