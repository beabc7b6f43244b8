#pragma once

#include "TGR32_ImageEnSaveProp.h"

#include <QImage>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// The worker of the JPEG quality preview: encodes a picture as JPEG in memory with the given settings and decodes
// it again, away from the window's thread.
//
// Thread rules: Request and Terminate are called on the window's thread with a snapshot of everything the encode
// needs (the picture is an implicitly shared copy, the settings a value), so the worker never reads a widget. The
// result goes to ADeliver on the worker's thread; ADeliver must only hand it on (a queued call to the window).
// Only the newest request counts: one asked for while an encode runs replaces any that waits.
class TRefreshThread
{
public:
    struct TRequest {
        QImage Image;
        TGR32_ImageEnSaveProp Prop;
    };
    struct TResult {
        QImage Preview;      // the decoded JPEG; null when encoding failed
        qint64 Bytes = 0;    // the JPEG's size
        int Quality = 0;     // the quality it was encoded at
        uint64_t Serial = 0; // which request it answers (counted from 1)
    };
    using TDeliver = std::function<void(const TResult& AResult)>;

    explicit TRefreshThread(TDeliver ADeliver);
    // Terminates and waits for the worker.
    ~TRefreshThread();
    TRefreshThread(const TRefreshThread&) = delete;
    TRefreshThread& operator=(const TRefreshThread&) = delete;

    // Asks for a refresh with ARequest; returns its serial number.
    uint64_t Request(TRequest ARequest);
    // Stops the worker after the encode in progress, if any, and waits for it.
    void Terminate();
    bool RefreshNeeded() const { return FRefreshNeeded.load(); }

    // The encode and decode a refresh performs (the export's JPEG encoder), for the worker and for tests.
    static TResult Perform(const TRequest& ARequest);

private:
    void Run();

    TDeliver FDeliver;
    std::atomic<bool> FRefreshNeeded{false};
    std::atomic<bool> FTerminated{false};
    std::mutex FMutex;
    std::condition_variable FWake;
    TRequest FPending;
    uint64_t FSerial = 0;
    std::thread FThread;
};
