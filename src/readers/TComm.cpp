/*
 * Drives the readers' one connection, which is either a SerialPort on the configured device or a
 * CommLink in memory; link_ decides which one each call goes to. A failure stores its reason as a
 * string-table id or an errno in errorKind_ and errorCode_. Open, Read and Write close the
 * connection when they fail, and LastErrorText describes the stored reason afterwards.
 */
#include "readers/TComm.h"

#include <cerrno>
#include <cstring>

#include "platform/core/StringTable.h"
#include "readers/ReaderStrings.h"

namespace vyn {

TComm gComm;

int TComm::Open()
{
    // Closing first drops a port or link from any earlier Open. Clearing lockRefusal_ keeps an old
    // refusal from describing a later attempt.
    Close();
    lockRefusal_.clear();
    SerialParams params;
    params.baud = gCommSettings.baud;
    // The settings store indices: data bits 0 means 7 and any other value means 8; stop bits 0
    // means 1 and any other value means 2.
    params.dataBits = gCommSettings.dataBits == 0 ? 7 : 8;
    params.stopBits = gCommSettings.stopBits == 0 ? 1 : 2;
    params.parity = gCommSettings.parity;
    int code = 0;
    switch (port_.Open(SerialPort::DevicePath(gCommSettings.portIndex), params, code)) {
    // Only success leaves the port open; every other case reaches the Close below.
    case SerialPort::OpenResult::Ok: return 0;
    case SerialPort::OpenResult::NotFound:
        errorKind_ = kStringId;
        errorCode_ = idsPortNotFound;
        break;
    case SerialPort::OpenResult::InUse:
        errorKind_ = kStringId;
        errorCode_ = idsPortInUse;
        break;
    case SerialPort::OpenResult::SystemError: RecordSystemError(code); break;
    case SerialPort::OpenResult::LockRefused:
        errorKind_ = kStringId;
        errorCode_ = idsLockNameUnusable;
        // The error id names the short text for the progress and measure windows, while
        // lockRefusal_ holds the long one naming the lock file and the port's fault.
        lockRefusal_ = FormatWithArg(GetResString(idsLockNameRefused), SerialPort::LockFileOf(SerialPort::DevicePath(gCommSettings.portIndex)).c_str()) +
                       " " + port_.LockFaultText();
        break;
    case SerialPort::OpenResult::StaleLockKept: {
        // The lock stays until somebody allowed to removes it: trying again changes nothing,
        // and "in use" would send the user looking for a program that is not there.
        errorKind_ = kStringId;
        errorCode_ = idsLockNameUnusable;
        const std::string path = SerialPort::LockFileOf(SerialPort::DevicePath(gCommSettings.portIndex));
        const std::string why = SerialPort::SystemErrorText(code);
        const std::string pid = std::to_string(port_.LockPreviousOwner());
        // A previous owner above 0 is the ended process's pid. Otherwise the lock names no
        // program, so only its path and the reason are given.
        lockRefusal_ = port_.LockPreviousOwner() > 0
                           ? FormatWithArgs(GetResString(idsStaleLockKept), {pid.c_str(), path.c_str(), why.c_str()})
                           : FormatWithArgs(GetResString(idsNobodysLockKept), {path.c_str(), why.c_str()});
        break;
    }
    }
    Close();
    return 1;
}

int TComm::Open(CommLink& link)
{
    Close();
    link_ = &link;
    return 0;
}

void TComm::Close()
{
    link_ = nullptr;
    port_.Close();
}

void TComm::Purge()
{
    if (link_) link_->Purge();
    else port_.Purge();
}

void TComm::RecordSystemError(int errnoValue)
{
    // An absent or busy device gets the same texts as the matching open results; any other errno
    // is kept for the system's message.
    if (errnoValue == ENOENT || errnoValue == ENXIO || errnoValue == ENODEV) {
        errorKind_ = kStringId;
        errorCode_ = idsPortNotFound;
    } else if (errnoValue == EBUSY) {
        errorKind_ = kStringId;
        errorCode_ = idsPortInUse;
    } else {
        errorKind_ = kSystemCode;
        errorCode_ = static_cast<std::uint32_t>(errnoValue);
    }
}

int TComm::Write(const char* bytes, std::size_t count)
{
    if (!IsOpen() || !bytes) return 0;
    if (count == 0) count = std::strlen(bytes);
    int code = 0;
    if (link_ ? link_->Write(bytes, count, kWriteTimeoutMs, code) : port_.Write(bytes, count, kWriteTimeoutMs, code))
        return 0;
    RecordSystemError(code);
    Close();
    return 1;
}

int TComm::Read(void* buffer, std::size_t count, std::size_t& got)
{
    got = 0;
    if (!IsOpen()) return 0;
    int code = 0;
    if (link_ ? link_->Read(buffer, count, got, readTimeout_, code) : port_.Read(buffer, count, got, readTimeout_, code))
        return 0;
    // A failed read reports no bytes, whatever the link or port set got to.
    got = 0;
    RecordSystemError(code);
    Close();
    return 1;
}

int TComm::CheckLineError()
{
    if (!IsOpen()) return 0;
    const unsigned bits = link_ ? link_->TakeLineErrors() : port_.TakeLineErrors();
    if (bits == 0) return 0;
    errorKind_ = kStringId;
    // Unlike a failed read or write, a line error leaves the port open and only records a message.
    errorCode_ = static_cast<std::uint32_t>(LineErrorMessageId(bits));
    return 1;
}

int TComm::LineErrorMessageId(unsigned bits)
{
    static constexpr int ids[6] = {idsLineRxOver, idsLineOverrun, idsLineParity,
                                   idsLineFrame,  idsLineBreak,   idsLineTxFull};
    // Bits 0 to 5 map in order to the six ids, and the lowest set bit wins: 0b1100 gives
    // idsLineParity, and only higher bits give idsLineOther.
    for (int i = 0; i < 6; ++i)
        if (bits & (1u << i)) return ids[i];
    return idsLineOther;
}

std::string TComm::LastErrorText() const
{
    if (errorKind_ == kSystemCode) return SerialPort::SystemErrorText(static_cast<int>(errorCode_));
    return GetResStringStd(static_cast<int>(errorCode_));
}

std::string TComm::LockText() const
{
    switch (LockState()) {
    case SerialPort::LockState::Held: return {};
    case SerialPort::LockState::NotTaken:
        return FormatWithArg(GetResStringStd(idsPortNotLocked).c_str(), SerialPort::LockDirectory().c_str());
    case SerialPort::LockState::TakenOver: break;
    }
    // For a taken-over lock, a positive previous owner is shown as the ended process's pid;
    // otherwise the lock file's path is shown.
    if (port_.LockPreviousOwner() > 0)
        return FormatWithArg(GetResStringStd(idsLockTakenFromEnded).c_str(), std::to_string(port_.LockPreviousOwner()).c_str());
    return FormatWithArg(GetResStringStd(idsLockTakenFromNobody).c_str(), port_.LockFile().c_str());
}

const char* TComm::PortName(int index)
{
    // Every call shares one static buffer: index 2 writes '3' to give "COM3", and the next call
    // rewrites the text that an earlier pointer shows.
    static char name[8] = "COM1";
    name[3] = static_cast<char>('1' + index);
    return name;
}

}  // namespace vyn
