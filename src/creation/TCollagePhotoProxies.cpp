#include "TCollagePhotoProxies.h"

#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PictureLayer.h"
#include "TZelImageCodec.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

struct TPhoto {
    QString File;
    QSize Size;   // the photo's displayed size
    QSize Needed; // the largest size one of its places needs
    std::vector<TGR32_PictureLayer*> Layers;
    QString Proxy; // the stand-in, once written
};

} // namespace

int TCollagePhotoProxies::Prepare(TGR32_CorePage& APage, QSize APagePixels, const QString& AFolder)
{
    if (APage.Width() <= 0 || APage.Height() <= 0 || APagePixels.isEmpty())
        return 0;
    const double sx = double(APagePixels.width()) / APage.Width(), sy = double(APagePixels.height()) / APage.Height();
    QHash<QString, int> index;
    std::vector<TPhoto> photos;
    for (int i = 0; i < APage.Layers().Count(); ++i) {
        auto* layer = dynamic_cast<TGR32_PictureLayer*>(APage.Layers().Items(i));
        // Layers with their own crop window or panning keep their photo: their part of it is not the centre crop.
        if (!layer || layer->Deleted() || !layer->AutoCrop() || layer->Picture().Name().isEmpty())
            continue;
        const QString file = layer->Picture().Name();
        auto it = index.find(file);
        if (it == index.end()) {
            it = index.insert(file, int(photos.size()));
            photos.push_back({file, TZelImageCodec::ReadSize(file), {}, {}, {}});
        }
        photos[size_t(*it)].Layers.push_back(layer);
    }
    // The size each shared photo is needed at: its places at the output size, each covered by the photo cut to the
    // place's proportions.
    std::vector<TPhoto*> shared;
    for (TPhoto& photo : photos) {
        if (photo.Layers.size() < 2 || photo.Size.isEmpty())
            continue;
        double scale = 0;
        for (const TGR32_PictureLayer* layer : photo.Layers) {
            const TFloatRect r = layer->Location();
            const double w = std::fabs(r.Width()) * sx, h = std::fabs(r.Height()) * sy;
            scale = std::max({scale, w / photo.Size.width(), h / photo.Size.height()});
        }
        scale = std::min(1.0, scale);
        photo.Needed = QSize(std::max(1, int(std::ceil(photo.Size.width() * scale))),
                             std::max(1, int(std::ceil(photo.Size.height() * scale))));
        shared.push_back(&photo);
    }
    if (shared.empty() || !QDir().mkpath(AFolder))
        return 0;
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < shared.size(); i = next++) {
            TPhoto& photo = *shared[i];
            // Decoded at the reduced scale that still gives the needed size; the layers resample from there as
            // they would from the photo.
            const TZelImageDecoded decoded = TZelImageCodec::Decode(photo.File, photo.Needed);
            if (decoded.Image.isNull())
                continue;
            const QString proxy = QDir(AFolder).filePath(QStringLiteral("photo%1.bmp").arg(i));
            if (TZelImageCodec::Encode(decoded.Image, decoded.HasAlpha, proxy))
                photo.Proxy = proxy;
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();
    int replaced = 0;
    TGR32_HistoryPause pause(APage.History());
    for (TPhoto* photo : shared) {
        if (photo->Proxy.isEmpty())
            continue;
        for (TGR32_PictureLayer* layer : photo->Layers)
            layer->Picture().SetName(photo->Proxy);
        ++replaced;
    }
    return replaced;
}
