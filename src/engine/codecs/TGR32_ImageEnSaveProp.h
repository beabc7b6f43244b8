#pragma once

// Settings used when an image is written as JPEG: quality 0..100, smoothing 0..100 and optimal Huffman tables.
struct TGR32_ImageEnSaveProp {
    struct TJpeg {
        int Compress = 80;
        int Smooth = 0;
        bool Optimaze = true;
    };
    TJpeg JPEG;
};
