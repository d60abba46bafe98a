#include "platform/core/Exiv2Support.h"

#include <exiv2/exiv2.hpp>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Recursive, as the toolkit's own example lock (a Windows critical section) is.
std::recursive_mutex &xmpMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

void lockXmp(void *data, bool lock) {
    auto *mutex = static_cast<std::recursive_mutex *>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

// Exiv2's own prefixes, as they are before any packet is read.
std::set<std::string> &knownPrefixes() {
    static std::set<std::string> prefixes;
    return prefixes;
}

} // namespace

void ensureExiv2Initialised() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Photos are read and written on several threads at once: the toolkit serialises its
        // namespace registrations through this lock.
        Exiv2::XmpParser::initialize(lockXmp, &xmpMutex());
        Exiv2::enableBMFF(true);
        // Exiv2 prints warnings for every odd tag of every camera; we log our own reasons.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
        Exiv2::Dictionary namespaces;
        Exiv2::XmpProperties::registeredNamespaces(namespaces);
        for (const auto &entry : namespaces)
            if (std::string prefix = Exiv2::XmpProperties::prefix(entry.second); !prefix.empty())
                knownPrefixes().insert(prefix);
    });
}

void forgetForeignXmpPrefixes() {
    ensureExiv2Initialised();
    std::vector<std::string> foreign;
    {
        Exiv2::ScopedReadLock lock(Exiv2::XmpProperties::rwLock_);
        for (const auto &[ns, info] : Exiv2::XmpProperties::nsRegistry_)
            if (knownPrefixes().count(info.prefix_))
                foreign.push_back(ns);
    }
    for (const std::string &ns : foreign)
        Exiv2::XmpProperties::unregisterNs(ns);
}

QString plainFailureReason(const std::exception &e, FileWork work) {
    const QString damaged = work == FileWork::Reading
                                ? QStringLiteral("the file is damaged: its metadata cannot be read")
                                : QStringLiteral("the file is damaged: its metadata cannot be "
                                                 "written back");
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return QStringLiteral("there is not enough memory for this file");
    if (const auto *exiv2 = dynamic_cast<const Exiv2::AnyError *>(&e)) {
        switch (exiv2->code()) {
        case Exiv2::kerNotAnImage:
        case Exiv2::kerNotAJpeg:
        case Exiv2::kerNotACrwImage:
        case Exiv2::kerFileContainsUnknownImageType:
        case Exiv2::kerMemoryContainsUnknownImageType:
        case Exiv2::kerUnsupportedImageType:
            return QStringLiteral("it is not a photo of a kind we can read");
        case Exiv2::kerWritingImageFormatUnsupported:
        case Exiv2::kerInvalidSettingForImage:
        case Exiv2::kerFunctionNotSupported:
            return QStringLiteral("metadata cannot be written into files of this kind");
        case Exiv2::kerTooLargeJpegSegment:
            return QStringLiteral("the metadata is too large for the file's format");
        case Exiv2::kerImageWriteFailed:
        case Exiv2::kerTransferFailed:
        case Exiv2::kerMemoryTransferFailed:
        case Exiv2::kerFailedToMapFileForReadWrite:
            return work == FileWork::Writing ? QStringLiteral("the new file could not be made")
                                             : damaged;
        case Exiv2::kerXMPToolkitError:
        case Exiv2::kerInvalidXMP:
            return work == FileWork::Reading
                       ? QStringLiteral("the file is damaged: its XMP metadata cannot be read")
                       : damaged;
        case Exiv2::kerMallocFailed:
        case Exiv2::kerInvalidMalloc:
            return QStringLiteral("the file is damaged: it asks for more memory than a photo "
                                  "needs");
        default:
            return damaged;
        }
    }
    // Our own failures carry their reason; the library's (out_of_range, length_error,
    // overflow_error, bad_cast, ...) only say where a damaged file upset a parser.
    if (typeid(e) == typeid(std::runtime_error) && *e.what() != '\0')
        return QString::fromLocal8Bit(e.what());
    return damaged;
}
