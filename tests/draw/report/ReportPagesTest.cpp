#include "draw/report/ReportPages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using ::testing::ElementsAre;

// A continuation of -1 means no headings are repeated for this piece; otherwise it is the number
// addContinuation returned.
ReportPiece piece(double height, bool keepWithNext = false, int continuation = -1) {
    ReportPiece p;
    p.height = height;
    p.keepWithNext = keepWithNext;
    p.continuation = continuation;
    return p;
}

// Per page: the flow index of each piece, -1 for a repeated heading.
std::vector<std::vector<int>> layout(const ReportFlow& flow, double pageHeight) {
    std::vector<std::vector<int>> pages;
    for (const ReportPage& page : paginate(flow, pageHeight)) {
        std::vector<int> indices;
        double bottom = 0;
        for (const PlacedPiece& placed : page) {
            indices.push_back(placed.index);
            EXPECT_GE(placed.top, bottom) << "pieces overlap";
            bottom = placed.top + placed.piece->height;
        }
        EXPECT_LE(bottom, pageHeight) << "a piece runs off the page";
        pages.push_back(indices);
    }
    return pages;
}

// Three pieces of 30 take 90 of the 100; a fourth would reach 120.
TEST(ReportPages, PiecesFillAPageBeforeTheNextOne) {
    ReportFlow flow;
    for (int i = 0; i < 5; ++i) {
        flow.pieces.push_back(piece(30));
    }
    EXPECT_THAT(layout(flow, 100), ElementsAre(ElementsAre(0, 1, 2), ElementsAre(3, 4)));
}

TEST(ReportPages, AHeadingMovesToTheNextPageWithWhatItKeepsWith) {
    ReportFlow flow;
    // 60 + 10 + 20 leaves 10, too little for the row of 20. The picture keeps with that row and
    // the heading with the picture, so all three move together.
    flow.pieces = {piece(60), piece(10, true), piece(20, true), piece(20), piece(10)};
    // The heading and the picture would fit; the first row after them would not.
    EXPECT_THAT(layout(flow, 100), ElementsAre(ElementsAre(0), ElementsAre(1, 2, 3, 4)));
}

TEST(ReportPages, AContinuedTableRepeatsItsHeadingsOnTheNewPageOnly) {
    ReportFlow flow;
    const int headings = flow.addContinuation({piece(10), piece(10)});
    flow.pieces = {piece(10, true), piece(10, true)};
    for (int i = 0; i < 12; ++i) {
        flow.pieces.push_back(piece(15, false, headings));
    }
    // The last page takes three rows, not the two that would be left over.
    EXPECT_THAT(layout(flow, 100),
                ElementsAre(ElementsAre(0, 1, 2, 3, 4, 5, 6), ElementsAre(-1, -1, 7, 8, 9, 10),
                            ElementsAre(-1, -1, 11, 12, 13)));
}

TEST(ReportPages, AHeadingKeepsWithThreeRowsOfItsTableAndATailNeverGoesAloneUnderTwo) {
    const auto flowOf = [](double lead, int rows) {
        ReportFlow flow;
        const int headings = flow.addContinuation({piece(10)});
        flow.pieces = {piece(lead), piece(10, true)};
        for (int i = 0; i < rows; ++i) {
            flow.pieces.push_back(piece(10, false, headings));
        }
        return flow;
    };
    // Heading and one row would fit under 70; heading and three rows would not.
    EXPECT_THAT(layout(flowOf(70, 5), 100),
                ElementsAre(ElementsAre(0), ElementsAre(1, 2, 3, 4, 5, 6)));
    // A table of two rows moves whole with its heading.
    EXPECT_THAT(layout(flowOf(75, 2), 100), ElementsAre(ElementsAre(0), ElementsAre(1, 2, 3)));
    // Four rows of a table fit after the heading, the fifth would not: three go over.
    EXPECT_THAT(layout(flowOf(40, 6), 100),
                ElementsAre(ElementsAre(0, 1, 2, 3, 4), ElementsAre(-1, 5, 6, 7)));
}

TEST(ReportPages, PageBreaksAndSpaceAtThePageTop) {
    ReportFlow flow;
    flow.pieces = {piece(10), piece(10), piece(10), piece(10)};
    flow.pieces[0].pageBreakBefore = true; // nothing before it: no empty first page
    flow.pieces[1].spaceBefore = 5;
    flow.pieces[2].pageBreakBefore = true;
    flow.pieces[2].spaceBefore = 50; // dropped at the top of its page
    const std::vector<ReportPage> pages = paginate(flow, 100);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].size(), 2u);
    // The first piece ends at 10, and the space of 5 puts the second at 15.
    EXPECT_DOUBLE_EQ(pages[0][1].top, 15);
    ASSERT_EQ(pages[1].size(), 2u);
    EXPECT_DOUBLE_EQ(pages[1][0].top, 0);
}

// The piece of 150 is neither dropped nor divided, and its neighbours do not share its page.
// layout() is not used here, as its check of the page bottom would fail.
TEST(ReportPages, APieceTallerThanAPageGetsAPageOfItsOwn) {
    ReportFlow flow;
    flow.pieces = {piece(20), piece(150), piece(20)};
    const std::vector<ReportPage> pages = paginate(flow, 100);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[1].size(), 1u);
    EXPECT_EQ(pages[1][0].index, 1);
}

} // namespace
