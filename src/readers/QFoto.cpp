/*
 * Implements the reader driver base: the global driver slot and its factory, the filter-table
 * accessors, the shared last-error text, the serial helpers the reader families build on, and the
 * simulated reader's operations. Most helpers first ask ReaderJob::Current(). On a runner's worker
 * they use that job's filter copy, error slot, stop flag, port and progress window; elsewhere they
 * fall back to the global table, gErrorText, the abort member, gComm and the progress member.
 * Serial helpers set the error text and then throw ESerExc, and StatusOf and ConcludeOperation
 * turn that into a status and then into 0 or 1.
 */
#include "readers/QFoto.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "plate/FilterTable.h"
#include "platform/core/Clock.h"
#include "platform/core/StringTable.h"
#include "readers/QFotoMul.h"
#include "readers/QFotoOstrel.h"
#include "readers/QFotoSlt.h"
#include "readers/ReaderJob.h"
#include "readers/ReaderStrings.h"
#include "readers/ReaderTiming.h"
#include "readers/TComm.h"

namespace vyn {

std::uint8_t gReaderType = 0;
std::uint8_t gReaderSubType = 0;
std::string gReaderName;
std::unique_ptr<QFoto> gReader;

namespace {

constexpr std::size_t kErrorTextMax = 255;
std::mutex gErrorLock;
std::string gErrorText;
ReaderOptionsDialogFn gOptionsDialog = nullptr;
// Set from the result of Save by the destructor and by ReleaseReaderDriver; read by
// FilterTableSaveFailed.
bool gFilterSaveFailed = false;
// Filled by each driver's constructor from Load and handed out once by TakeFilterTableNotKept.
std::vector<std::string> gFilterNotKept;

// Cuts to size - 1 bytes so the terminator always fits: with size 4, at most 3 bytes plus '\0'. A
// null buffer or a size of 0 or less writes nothing.
void CopyToBuffer(const std::string& text, char* buffer, int size)
{
    if (!buffer || size <= 0) return;
    const std::string cut = CutUtf8(text, static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, cut.data(), cut.size());
    buffer[cut.size()] = '\0';
}

}  // namespace

void SetReaderOptionsDialog(ReaderOptionsDialogFn fn) { gOptionsDialog = fn; }
ReaderOptionsDialogFn GetReaderOptionsDialog() { return gOptionsDialog; }

// XOR of the bytes, for example "AB" gives 0x41 ^ 0x42 = 0x03. An explicit n is needed when the
// bytes hold a zero, since n 0 stops at the first one. A null pointer gives 0.
unsigned char Checksum(const char* bytes, std::size_t n)
{
    if (!bytes) return 0;
    if (n == 0) n = std::strlen(bytes);
    unsigned char x = 0;
    for (std::size_t i = 0; i < n; ++i) x ^= static_cast<unsigned char>(bytes[i]);
    return x;
}

// A worker reads and writes the copy of the table its job holds; the runner takes a changed
// copy over when the worker has ended in time.
int GetFilterCount()
{
    if (ReaderJob* job = ReaderJob::Current()) return static_cast<int>(job->filters.size());
    return QFilterTable::Instance().GetFilterCount();
}

int GetFilter(int i)
{
    if (ReaderJob* job = ReaderJob::Current())
        return i >= 0 && i < static_cast<int>(job->filters.size()) ? job->filters[static_cast<std::size_t>(i)] : 0;
    return QFilterTable::Instance().GetFilter(i);
}

void SetFilters(const int* values, int n)
{
    // A null array or a negative n clears the table; more than kMaxFilters entries are cut to that
    // count.
    if (!values || n < 0) n = 0;
    n = std::min(n, QFilterTable::kMaxFilters);
    if (ReaderJob* job = ReaderJob::Current()) {
        // Only the job's copy changes here; filtersChanged tells the runner to take it over.
        job->filters.assign(values, values + n);
        job->filtersChanged = true;
        return;
    }
    QFilterTable::Instance().SetFilters(std::vector<int>(values, values + n));
}

// Without a driver there is nothing to wait for. Otherwise reset runs the destructor, which saves
// the table, but only once no worker still runs.
bool ReleaseReaderDriver(int waitMs)
{
    if (!gReader) return true;
    if (ReaderJob::WaitForWorkers(waitMs)) {
        gReader.reset();
        return true;
    }
    (void)gReader.release();
    gFilterSaveFailed = !QFilterTable::Instance().Save();
    return false;
}

QFoto* CreateReaderDriver()
{
    ReleaseReaderDriver(5000);  // the old driver saves the filter table before the new one reads it
    // Any other type value, 0 included, gives the simulated reader.
    switch (gReaderType) {
    case 1: gReader = std::make_unique<QFotoSlt>(); break;
    case 2: gReader = std::make_unique<QFotoOstrel>(); break;
    case 5: gReader = std::make_unique<QFotoMul>(); break;
    default: gReader = std::make_unique<QFoto>(); break;
    }
    return gReader.get();
}

// ---- construction -------------------------------------------------------------------------

QFoto::QFoto()
{
    gReaderName = GetResStringStd(idsDemoDevice);
    // Load's list of entries it could not keep is stored for TakeFilterTableNotKept, replacing any
    // earlier driver's list.
    gFilterNotKept = QFilterTable::Instance().Load();
}

bool FilterTableSaveFailed() { return gFilterSaveFailed; }

std::vector<std::string> TakeFilterTableNotKept() { return std::exchange(gFilterNotKept, {}); }

QFoto::~QFoto() { gFilterSaveFailed = !QFilterTable::Instance().Save(); }

// Only the pointer to the caller's value buffer is stored, so that buffer must outlive the
// operation.
void QFoto::SetRequest(double* v, int r, int c, int wl, int refWl, int useRef, const std::string& opts)
{
    values = v;
    rows = r;
    cols = c;
    wavelength = wl;
    refWavelength = refWl;
    useReference = useRef;
    options = opts;
}

// ---- last-error text ----------------------------------------------------------------------

void QFoto::SetErrorText(const std::string& text)
{
    // On a worker the text goes to its own job, so concurrent operations never overwrite the
    // global text.
    if (ReaderJob* job = ReaderJob::Current()) {
        job->SetError(CutUtf8(text, kErrorTextMax));
        return;
    }
    std::lock_guard<std::mutex> lock(gErrorLock);
    gErrorText = CutUtf8(text, kErrorTextMax);
}

void QFoto::SetErrorId(int id)
{
    // An id with no string falls back to the generic error text.
    const char* text = FindResString(id);
    SetErrorText(text ? text : GetResStringStd(idsError));
}

void QFoto::SetSystemError(int code)
{
    std::string text = SerialPort::SystemErrorText(code);
    SetErrorText(text.empty() ? GetResStringStd(idsError) : text);
}

void QFoto::SetErrorFromPort()
{
    ReaderJob* job = ReaderJob::Current();
    SetErrorFromPort(job ? job->port : gComm);
}

void QFoto::SetErrorFromPort(const TComm& port)
{
    // The port's error kind decides whether its code is a system error or a string id.
    if (port.LastErrorKind() == TComm::kSystemCode)
        SetSystemError(static_cast<int>(port.LastErrorCode()));
    else
        SetErrorId(static_cast<int>(port.LastErrorCode()));
}

char* QFoto::GetErrorText(char* buffer, int size)
{
    CopyToBuffer(GetErrorText(), buffer, size);
    return buffer;
}

std::string QFoto::GetErrorText()
{
    if (ReaderJob* job = ReaderJob::Current()) {
        std::string text;
        job->TakeError(text);
        return text;
    }
    std::lock_guard<std::mutex> lock(gErrorLock);
    return gErrorText;
}

// Aborted and no-response overwrite the error text with fixed messages; fsError keeps whatever
// text the driver set. For example, the simulator's WriteFilters returns fsNoResponse, so its end
// text becomes the not-responding text and the result is 1.
int QFoto::ConcludeOperation(int status)
{
    switch (status) {
    case fsDone: return 0;
    case fsAborted: SetErrorId(idsAborted); return 1;
    case fsNoResponse: SetErrorId(idsNotResponding); return 1;
    default: return 1;
    }
}

// ---- progress -----------------------------------------------------------------------------

bool QFoto::Aborted() const
{
    // A worker polls its job's stop flag, not the abort member.
    if (ReaderJob* job = ReaderJob::Current()) return job->stop;
    return abort;
}

TComm& QFoto::Port() const
{
    ReaderJob* job = ReaderJob::Current();
    return job ? job->port : gComm;
}

QFotoProgress* QFoto::Progress() const
{
    ReaderJob* job = ReaderJob::Current();
    return job ? job->progress.get() : progress;
}

void QFoto::PostText(int stringId)
{
    if (QFotoProgress* p = Progress()) p->ShowText(GetResStringStd(stringId));
}

void QFoto::PostCount(int count, int total)
{
    // A count past its total ("2/1") tells the user nothing true: it is shown as a plain count.
    if (total < count) total = 0;
    if (QFotoProgress* p = Progress()) p->ShowCount(count, total);
}

void QFoto::PostString(const std::string& text)
{
    if (QFotoProgress* p = Progress()) p->ShowText(text);
}

// ---- serial helpers for the families --------------------------------------------------------

void QFoto::ThrowIfAborted() const
{
    if (Aborted()) throw ESerExc(ESerExc::kAborted);
}

// The do-while sleeps at least one step even for ms 0, and the wait is rounded up to whole steps.
// With a step of 600 and a total of 1000, it sleeps twice for 1200.
void QFoto::ReaderWait(long ms)
{
    const long step = ScaledMs(600);
    const long total = ScaledMs(ms);
    long waited = 0;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
        waited += step;
        ThrowIfAborted();
    } while (waited < total);
}

void QFoto::Pause(long ms) { WaitMs(ScaledMs(ms)); }

void QFoto::CheckLine()
{
    // The error text is set before the throw so that the port's own message reaches the dialog.
    if (Port().CheckLineError()) {
        SetErrorFromPort();
        throw ESerExc(ESerExc::kComm);
    }
}

void QFoto::SendBytes(const std::string& bytes)
{
    if (Port().Write(bytes)) {
        SetErrorFromPort();
        throw ESerExc(ESerExc::kComm);
    }
}

unsigned char QFoto::ReadByte(const QStopwatch* reply)
{
    // The abort flag is checked only after 500 ms of the reply, so the first bytes of a reply are
    // read without interruption.
    if (reply && reply->Passed(ScaledMs(500))) ThrowIfAborted();
    unsigned char b = 0;
    std::size_t got = 0;
    if (Port().Read(&b, 1, got)) {
        SetErrorFromPort();
        throw ESerExc(ESerExc::kComm);
    }
    // An empty read is a time-out, which StatusOf maps to fsNoResponse.
    if (got == 0) throw ESerExc(ESerExc::kTimeout);
    return b;
}

namespace {
constexpr unsigned char kXon = 0x11, kXoff = 0x13;
// More flow-control bytes in a row than any reader pauses with: a line that says nothing else.
constexpr int kFlowControlRun = 64;
bool IsFlowControl(unsigned char b) { return b == kXon || b == kXoff; }
}  // namespace

unsigned char QFoto::ReadTextByte(const QStopwatch* reply)
{
    // Up to 63 flow-control bytes in a row are skipped; the 64th throws kBadData.
    for (int run = 0; run < kFlowControlRun; ++run) {
        const unsigned char b = ReadByte(reply);
        if (!IsFlowControl(b)) return b;
    }
    throw ESerExc(ESerExc::kBadData);
}

unsigned char QFoto::ReadCheckByte(const QStopwatch* reply, unsigned char expected, unsigned char mask, bool endsReply)
{
    unsigned char b = ReadByte(reply);
    for (int run = 0; run < kFlowControlRun; ++run) {
        // A flow-control byte is still accepted when it matches the expected value under the mask.
        // For example, XON (0x11) is returned when 0x11 is expected with mask 0xFF.
        if (!IsFlowControl(b) || (b & mask) == (expected & mask)) return b;
        if (!endsReply) {
            b = ReadByte(reply);
            continue;
        }
        // With endsReply, a time-out right after a flow-control byte means that byte was the check
        // byte, so it is returned for the caller to compare instead of being waited past.
        try {
            b = ReadByte(reply);
        } catch (const ESerExc& e) {
            if (e.Code() != ESerExc::kTimeout) throw;
            return b;
        }
    }
    throw ESerExc(ESerExc::kBadData);
}

void QFoto::StoreValue(int r, int c, double v)
{
    // Stored row-major: with 12 columns, row 1 column 2 is index 14. A missing buffer or an
    // out-of-range cell is dropped.
    if (values && r >= 0 && r < rows && c >= 0 && c < cols) values[r * cols + c] = v;
}

// Only bad data sets an error text here; a communication error keeps the text set before its
// throw.
QFotoStatus QFoto::StatusOf(const ESerExc& e)
{
    switch (e.Code()) {
    case ESerExc::kTimeout: return fsNoResponse;
    case ESerExc::kAborted: return fsAborted;
    case ESerExc::kBadData: SetErrorId(idsDataGarbled); return fsError;
    default: return fsError;
    }
}

// ---- the simulated reader -----------------------------------------------------------------

bool QFoto::SimWait(long ms)
{
    // Sleeps at most 20 ms at a time, so an abort takes effect within about 20 ms. The final check
    // catches an abort during the last slice.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ScaledMs(ms));
    while (std::chrono::steady_clock::now() < end) {
        if (Aborted()) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            end - std::chrono::steady_clock::now(), std::chrono::milliseconds(20)));
    }
    return !Aborted();
}

QFotoStatus QFoto::SimAborted()
{
    SetErrorId(idsAborted);
    return fsAborted;
}

int QFoto::OptionsDialog(TWindow* parent, std::string& opts)
{
    // Returns 0 whatever the installed dialog answers, and does nothing without one.
    if (gOptionsDialog) gOptionsDialog(ReaderOptionsKind::Demo, parent, opts);
    return 0;
}

char* QFoto::GetOptionsText(char* buffer, int size, const std::string&)
{
    CopyToBuffer("Reader\r\nSpecific\r\nOptions", buffer, size);
    return buffer;
}

// Posts five intro texts 1600 ms apart, then counts 1 to 12 at 200 ms each. It fills every cell
// with 0.0 and returns done with the success text.
QFotoStatus QFoto::Measure()
{
    for (int i = 0; i < 5; ++i) {
        PostText(idsSimMeasureIntro1 + i);
        if (!SimWait(1600)) return SimAborted();
    }
    for (int i = 1; i <= 12; ++i) {
        if (!SimWait(200)) return SimAborted();
        PostCount(i, 12);
    }
    PostText(idsSuccess);
    if (!SimWait(400)) return SimAborted();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) StoreValue(r, c, 0.0);
    SetErrorId(idsSuccess);
    return fsDone;
}

QFotoStatus QFoto::ReadFilters()
{
    PostText(idsSimReadFilters);
    if (!SimWait(1200)) return SimAborted();
    PostText(idsSimEnd);
    if (!SimWait(600)) return SimAborted();
    SetErrorId(idsSimEnd);
    return fsDone;
}

QFotoStatus QFoto::WriteFilters()
{
    PostText(idsSimWriteFilters);
    if (!SimWait(800)) return SimAborted();
    // On a worker this is the size of the job's copy of the table.
    const int n = GetFilterCount();
    for (int i = 1; i <= n; ++i) {
        PostCount(i, n);
        if (!SimWait(700)) return SimAborted();
    }
    // After the message it reports no response, so ConcludeOperation gives 1.
    if (QFotoProgress* p = Progress()) p->Message(GetResStringStd(idsSimJustTesting), GetResStringStd(idsSimTestCaption));
    SetErrorId(idsSimEnd);
    return fsNoResponse;
}

// The direction is ignored; both moves run the same simulated steps.
QFotoStatus QFoto::MovePlate(bool)
{
    PostText(idsSimMoveIntro);
    if (!SimWait(1200)) return SimAborted();
    PostText(idsSimEnd);
    if (!SimWait(600)) return SimAborted();
    return fsDone;
}

}  // namespace vyn
