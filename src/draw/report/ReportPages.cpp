/*
 * Stacks the pieces of a flow on pages, starting a new page where a piece asks for one or its run
 * no longer fits, and repeating the headings the piece names. The pages point into the flow, which
 * must outlive them unchanged.
 */
#include "draw/report/ReportPages.h"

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
    // The piece, the pieces it keeps with, and the one after them.
    const auto runHeight = [&](std::size_t i) {
        double h = flow.pieces[i].height;
        // Follows the chain of pieces that keep with the next: if pieces 0 and 1 do, the run from
        // 0 covers 0, 1 and 2.
        while (flow.pieces[i].keepWithNext && i + 1 < n) {
            ++i;
            h += flow.pieces[i].spaceBefore + flow.pieces[i].height;
        }
        return h;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const ReportPiece& piece = flow.pieces[i];
        // A break asked for by the very first piece is ignored, as it would leave an empty first
        // page.
        if (piece.pageBreakBefore && !(pages.size() == 1 && pages.front().empty())) {
            newPage(piece.continuation);
        } else if (!fresh && y + piece.spaceBefore + runHeight(i) > pageHeight) {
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
