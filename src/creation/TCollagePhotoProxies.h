#pragma once

#include <QSize>
#include <QString>

class TGR32_CorePage;

// Photos shared by several places of a page, decoded once. A mask collage repeats each photo in many small cells,
// and every picture layer decodes its photo by itself: a camera JPEG costs most of its decoding time in the
// entropy-coded data whatever the reduced scale, so a hundred cells of fifty photos would decode each photo twice
// or more. Before such a page is painted for output, Prepare decodes each shared photo once, at the largest size any
// of its places needs at the output size, writes it as an uncompressed picture into a folder of the caller's, and
// points the layers there (without history: the page is painted, not edited). Photos decoded in parallel.
//
// Only for a page about to be painted and thrown away (or whose document was saved before): the layers then name
// the stand-ins, not the user's photos.
class TCollagePhotoProxies
{
public:
    // Returns the number of photos replaced by stand-ins. APagePixels is the pixel size the page will be painted at.
    static int Prepare(TGR32_CorePage& APage, QSize APagePixels, const QString& AFolder);
};
