// Laying a report run out: band instances per sample, cut at page breaks or set in columns,
// distributed over pages in device units.
#include <algorithm>

#include "plate/QPlate.h"
#include "reports/RPReport.h"
#include "reports/RPRun.h"

namespace vyn {

// Width is the report's and height the band's stored height. Sample -1 marks an instance not tied
// to a sample (headers, footers, report bands).
RPSecInst::RPSecInst(RPReport& report_, RPSection& band_, int sample_)
    : report(report_), band(band_), sample(sample_), width(report_.Width()), height(band_.StoredHeight())
{
}

void RPSecInst::CreateObjectInstances()
{
    objects.clear();
    const bool lastSlice = (flags & siLastSlice) != 0;
    for (const auto& o : band.Objects()) {
        if (o->GetType() == otPageBreak) continue;
        const int l = o->GetLeft(), t = o->GetTop();
        const int bottom = sliceTop + height + (lastSlice ? 1 : 0);
        // Keeps objects whose top lies in this slice, [sliceTop, sliceTop+height). The last slice
        // also takes an object exactly on its bottom edge. Page-break objects and objects left of
        // 0 or past width+24 are left out.
        if (l < 0 || l >= width + 24 || t < sliceTop || t >= bottom) continue;
        if (auto inst = o->CreateInstance(*this)) objects.push_back(std::move(inst));
    }
}

RPPage::RPPage(RPReport& report_)
    : report(report_), header(report_, report_.Band(bandPageHeader), -1), footer(report_, report_.Band(bandPageFooter), -1)
{
    // Page header and footer are never cut, so each is both first and last slice.
    header.flags = footer.flags = siFirstSlice | siLastSlice;
    if (header.band.Enabled()) header.CreateObjectInstances();
    if (footer.band.Enabled()) footer.CreateObjectInstances();
}

RPPage* RPReport::Page(int n) const
{
    // Pages are numbered from 1. Pages kept from an earlier, longer run stay in pages_ but are out
    // of reach beyond pageCount.
    if (n < 1 || n > print_.pageCount || n > static_cast<int>(pages_.size())) return nullptr;
    return pages_[static_cast<std::size_t>(n - 1)].get();
}

void RPReport::DeleteRunState()
{
    secInsts_.clear();
    pages_.clear();
    print_.pageCount = 0;
}

void RPReport::Paginate()
{
    // Without keepLayout the sample range is settled again and all pages dropped. With no plate, a
    // negative firstSeq_ defaults to 3 fixed and 45 sequence samples before fakeSamples may adjust
    // them.
    if (!print_.keepLayout) {
        if (plate_) {
            firstSeq_ = plate_->fixedCount;
            seqCount_ = plate_->sampleCount - plate_->fixedCount;
        } else {
            int fixed = firstSeq_ >= 0 ? firstSeq_ : 3;
            int seq = firstSeq_ >= 0 ? seqCount_ : 45;
            if (GetRPRunShell().fakeSamples) GetRPRunShell().fakeSamples(fixed, seq);
            firstSeq_ = fixed;
            seqCount_ = seq;
        }
        pages_.clear();
        print_.pageCount = 0;
        print_.aborted = false;
    }
    // Must be computed before the scales and page rect are overwritten below, since it compares
    // against their former values.
    const bool relayout = !print_.keepLayout || printX_.UnitsPerInch() != print_.dpiX ||
                          printY_.UnitsPerInch() != print_.dpiY || !(print_.pageRect == lastPageRect_);
    printX_.SetUnitsPerInch(print_.dpiX);
    printY_.SetUnitsPerInch(print_.dpiY);
    lastPageRect_ = print_.pageRect;
    if (!print_.keepLayout) BuildSectionInstances();
    if (relayout) {
        const int before = print_.pageCount;
        SplitIntoPages();
        // When the page count changed, every evaluatedPage is reset so that EvaluateAll evaluates
        // each instance again for its new page.
        if (print_.pageCount != before) {
            for (int k = 1; k <= print_.pageCount; ++k) {
                RPPage& p = *pages_[static_cast<std::size_t>(k - 1)];
                p.header.evaluatedPage = p.footer.evaluatedPage = 0;
                for (int i = p.first; i <= p.last; ++i) secInsts_[static_cast<std::size_t>(i)]->evaluatedPage = 0;
            }
        }
        print_.aborted = EvaluateAll() != 0;
        // A failed evaluation leaves no pages to show.
        if (print_.aborted) print_.pageCount = 0;
    }
}

void RPReport::FreePages()
{
    if (!print_.keepLayout) DeleteRunState();
}

// Instances are built in order: report header slices, one detail instance (or slices) per sample,
// then report footer slices. markForce applies the band's force mode from its first instance to
// the last one added: 1 before, 2 after, 3 both.
void RPReport::BuildSectionInstances()
{
    secInsts_.clear();
    auto markForce = [this](std::size_t from, const RPSection& band) {
        if (secInsts_.size() <= from) return;
        const int f = band.GetForceNewPage();
        if (f == 1 || f == 3) secInsts_[from]->flags |= siNewPageBefore;
        if (f == 2 || f == 3) secInsts_.back()->flags |= siNewPageAfter;
    };
    RPSection& rh = Band(bandReportHeader);
    if (rh.Enabled()) {
        const std::size_t from = secInsts_.size();
        AddBandSlices(rh, -1);
        markForce(from, rh);
    }
    RPSectionDetail& detail = Detail();
    if (detail.Enabled()) {
        const std::size_t from = secInsts_.size();
        // With detail samples 0 the run starts at sample 0, taking in the fixed samples. Worked:
        // firstSeq_ 3, seqCount_ 45 gives samples 0..47, else 3..47.
        const int s = detail.GetDetailSamples() == 0 ? 0 : firstSeq_;
        const int end = firstSeq_ + seqCount_;
        for (int i = std::max(s, 0); i < end; ++i) {
            if (detail.GetNOfColumns() < 2) AddBandSlices(detail, i);
            else AddBandColumnInstance(detail, i);
        }
        markForce(from, detail);
    }
    RPSection& rf = Band(bandReportFooter);
    if (rf.Enabled()) {
        const std::size_t from = secInsts_.size();
        AddBandSlices(rf, -1);
        markForce(from, rf);
    }
    for (auto& si : secInsts_) si->CreateObjectInstances();
}

// Cuts the band at the tops of its page-break objects. Worked: height 1000 with breaks at 300 and
// 700 gives slices 0-300, 300-700, 700-1000, each after the first starting a new page. A break at
// top 0 cuts nothing but makes the first slice start a page. A break exactly at the band height
// adds a last slice of height 0.
int RPReport::AddBandSlices(RPSection& band, int sample)
{
    bool breakAtTop = false;
    for (const auto& o : band.Objects())
        if (o->GetType() == otPageBreak && o->GetTop() == 0) breakAtTop = true;
    int top = 0, added = 0;
    for (;;) {
        int bottom = band.StoredHeight();
        bool found = false;
        for (const auto& o : band.Objects()) {
            if (o->GetType() != otPageBreak) continue;
            const int t = o->GetTop();
            if (t > top && t <= bottom) {
                bottom = t;
                found = true;
            }
        }
        auto si = std::make_unique<RPSecInst>(*this, band, sample);
        si->height = bottom - top;
        si->sliceTop = top;
        if (top == 0) si->flags |= siFirstSlice;
        if (!found) si->flags |= siLastSlice;
        if (top != 0 || (added == 0 && breakAtTop)) si->flags |= siNewPageBefore;
        secInsts_.push_back(std::move(si));
        ++added;
        top = bottom;
        if (!found) break;
    }
    return added;
}

void RPReport::AddBandColumnInstance(RPSection& band, int sample)
{
    auto si = std::make_unique<RPSecInst>(*this, band, sample);
    si->flags = siFirstSlice | siLastSlice;
    const int n = Detail().GetNOfColumns();
    // Integer division, so up to n-1 twips of the report width are left unused.
    si->width = width_ / n;
    si->height = band.StoredHeight();
    secInsts_.push_back(std::move(si));
}

// Pages made for an earlier run are reused and refilled in place. Fill always takes at least one
// instance, so the loop ends.
void RPReport::SplitIntoPages()
{
    for (auto& si : secInsts_) {
        si->devWidth = printX_.FromTwips(si->width);
        si->devHeight = printY_.FromTwips(si->height);
    }
    int count = 0;
    std::size_t p = 0;
    while (p < secInsts_.size()) {
        if (static_cast<std::size_t>(count) >= pages_.size()) pages_.push_back(std::make_unique<RPPage>(*this));
        ++count;
        p += static_cast<std::size_t>(pages_[static_cast<std::size_t>(count - 1)]->Fill(count, static_cast<int>(p)));
    }
    print_.pageCount = count;
}

// Only the detail band is set in columns; every other band counts as one.
static int BandColumns(const RPSection& band) { return band.Index() == bandDetail ? band.GetNOfColumns() : 1; }

// Returns how many instances from f fit in the available device height. The first is always taken,
// even when taller than the page. rowFill adds the further columns of a row without adding height,
// so only the first of each row is measured. A new-page flag or an overflow ends the page.
int RPPage::CountFitting(int available, int f)
{
    auto& insts = report.secInsts_;
    const int n = static_cast<int>(insts.size());
    auto at = [&insts](int i) -> RPSecInst& { return *insts[static_cast<std::size_t>(i)]; };
    int count = 1, i = f;
    int used = at(f).devHeight;
    at(f).column = 0;
    auto rowFill = [&]() {
        const int cols = BandColumns(at(i).band);
        if (cols < 2) return;
        for (int col = 1; col < cols && i < n - 1 && BandColumns(at(i + 1).band) >= 2; ++col) {
            at(i + 1).column = col;
            ++count;
            ++i;
        }
    };
    rowFill();
    for (;;) {
        if (i >= n - 1) return count;
        if (at(i).flags & siNewPageAfter) return count;
        if (at(i + 1).flags & siNewPageBefore) return count;
        if (used + at(i + 1).devHeight > available) return count;
        ++count;
        used += at(i + 1).devHeight;
        at(i + 1).column = 0;
        ++i;
        rowFill();
    }
}

int RPPage::Fill(int k, int f)
{
    pageNumber = k;
    const TRect& page = report.print_.pageRect;
    const RPScale& sx = report.printX_;
    const RPScale& sy = report.printY_;
    auto& insts = report.secInsts_;
    auto at = [&insts](int i) -> RPSecInst& { return *insts[static_cast<std::size_t>(i)]; };
    const bool hdEnabled = header.band.Enabled(), ftEnabled = footer.band.Enabled();
    if (hdEnabled) {
        header.devWidth = sx.FromTwips(header.width);
        header.devHeight = sy.FromTwips(header.height);
        header.devX = page.left;
        header.devY = page.top;
        header.page = k;
    }
    if (ftEnabled) {
        footer.devWidth = sx.FromTwips(footer.width);
        footer.devHeight = sy.FromTwips(footer.height);
        footer.devX = page.left;
        footer.devY = page.bottom - footer.devHeight;
        footer.page = k;
    }
    headerShown = footerShown = false;
    bool deferHeader = false, deferFooter = false;
    first = last = f;
    const bool notRH = at(f).band.Index() != bandReportHeader;
    // Mode 0 always shows the band. Mode 1 shows it unless the page starts with the report header.
    // Mode 2 shows it only when the page does not end with the report footer. Mode 3 shows it
    // under both conditions.
    auto decide = [notRH](int mode, bool& shown, bool& defer) {
        switch (mode) {
        case 0: shown = true; break;
        case 1: shown = notRH; break;
        case 2: defer = true; break;
        case 3: defer = notRH; break;
        default: break;
        }
    };
    if (hdEnabled) decide(header.band.GetHdFtPresent(), headerShown, deferHeader);
    if (ftEnabled) decide(footer.band.GetHdFtPresent(), footerShown, deferFooter);
    int available = page.bottom - page.top;
    if (headerShown) available -= header.devHeight;
    if (footerShown) available -= footer.devHeight;
    int count = CountFitting(available, f);
    last = f + count - 1;
    // Deferred bands can only be known after a first count. When they are shown, the page is
    // counted again with their height taken off, and may then hold fewer instances.
    if (at(last).band.Index() != bandReportFooter && (deferHeader || deferFooter)) {
        if (deferHeader) {
            headerShown = true;
            available -= header.devHeight;
        }
        if (deferFooter) {
            footerShown = true;
            available -= footer.devHeight;
        }
        count = CountFitting(available, f);
        last = f + count - 1;
    }
    for (int i = first; i <= last; ++i) at(i).page = k;
    int y = page.top + (headerShown ? sy.FromTwips(header.band.StoredHeight()) : 0);
    const int width = report.Width();
    for (int i = first; i <= last; ++i) {
        RPSecInst& si = at(i);
        const int cols = BandColumns(si.band);
        si.devX = page.left + (cols != 0 ? sx.FromTwips(si.column * width / cols) : 0);
        si.devY = y;
        // y advances only at the last instance of a row, the one whose successor begins again at
        // column 0.
        if (i < last && at(i + 1).column == 0) y += si.devHeight;
    }
    const RPSectionDetail& detail = report.Detail();
    const int n = detail.GetNOfColumns();
    // Column layout 0 re-places the page's detail run down, then across. Worked: 7 instances in 3
    // columns give 3 rows, so instances 0-2 go to column 0, 3-5 to column 1 and 6 to column 2,
    // each offset by its own devHeight times its row.
    if (detail.Enabled() && n > 1 && detail.GetColumnLayout() == 0) {
        int i0 = first;
        while (i0 <= last && BandColumns(at(i0).band) < 2) ++i0;
        if (i0 <= last) {
            int i1 = i0;
            while (i1 + 1 <= last && BandColumns(at(i1 + 1).band) >= 2) ++i1;
            const int m = i1 - i0 + 1;
            const int rows = (m + n - 1) / n;
            const int y0 = at(i0).devY;
            for (int kk = 0; kk < m; ++kk) {
                RPSecInst& si = at(i0 + kk);
                si.column = kk / rows;
                si.devX = page.left + sx.FromTwips(si.column * width / n);
                si.devY = y0 + si.devHeight * (kk % rows);
            }
        }
    }
    // The number of instances on this page, which SplitIntoPages adds to move to the next page's
    // first instance.
    return last - first + 1;
}

}  // namespace vyn
