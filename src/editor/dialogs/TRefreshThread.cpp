/*
 * Runs one worker thread that sleeps on a condition variable until a request or termination
 * arrives. It then takes the single pending request with the serial current at that moment, and
 * encodes and decodes it outside the lock. Request overwrites the pending slot and raises the
 * serial, so requests made during an encode collapse into one.
 */
#include "TRefreshThread.h"

#include "TGR32_PageEncoder.h"
#include "TZelImageCodec.h"
#include "TZelImageJpeg.h"

TRefreshThread::TRefreshThread(TDeliver ADeliver) : FDeliver(std::move(ADeliver))
{
    // FThread is the last member, so everything Run reads is constructed before the thread starts.
    FThread = std::thread([this] { Run(); });
}

TRefreshThread::~TRefreshThread()
{
    Terminate();
}

uint64_t TRefreshThread::Request(TRequest ARequest)
{
    uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FPending = std::move(ARequest);
        // The pre-increment makes serials count from 1.
        serial = ++FSerial;
        FRefreshNeeded.store(true);
    }
    FWake.notify_one();
    return serial;
}

void TRefreshThread::Terminate()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        // Set under the mutex so the worker cannot miss the wake between testing its predicate and
        // waiting.
        FTerminated.store(true);
    }
    FWake.notify_one();
    if (FThread.joinable())
        FThread.join();
}

TRefreshThread::TResult TRefreshThread::Perform(const TRequest& ARequest)
{
    TResult result;
    result.Quality = ARequest.Prop.JPEG.Compress;
    QString error;
    const QByteArray jpeg =
        TGR32_PageEncoder::Encode(ARequest.Image, TGR32_ExportFormat::Jpeg, ARequest.Prop, 0, &error);
    result.Bytes = jpeg.size();
    // A failed encode gives 0 bytes and a null preview.
    if (jpeg.isEmpty())
        return result;
    TZelImageDecoded decoded;
    if (TZelImageJpeg::Decode(reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size()), QSize(),
                              decoded))
        result.Preview = decoded.Image;
    return result;
}

void TRefreshThread::Run()
{
    for (;;) {
        TRequest request;
        uint64_t serial = 0;
        {
            std::unique_lock<std::mutex> lock(FMutex);
            FWake.wait(lock, [this] { return FTerminated.load() || FRefreshNeeded.load(); });
            // Termination wins over a waiting request.
            if (FTerminated.load())
                return;
            request = std::move(FPending);
            FPending = TRequest();
            // The serial is read together with the request under the lock, so the result names
            // exactly the request it answers.
            serial = FSerial;
            FRefreshNeeded.store(false);
        }
        TResult result = Perform(request);
        result.Serial = serial;
        // Nothing is delivered once Terminate has begun, so the receiver is not reached while it
        // is being torn down.
        if (!FTerminated.load())
            FDeliver(result);
    }
}
