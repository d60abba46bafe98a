#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <functional>

struct heif_context;
struct heif_image_handle;

// A small picture of a HEVC-coded HEIF image (a phone's grid of tiles, or one coded image)
// without ever holding it whole: libheif finds the tiles, FFmpeg's HEVC decoder decodes
// several of them at once, and each tile is averaged down as it comes. The picture is
// turned, mirrored and cropped as the file says, and at least `minSide` pixels on its longer
// side. 10- and 12-bit images and 4:2:2 colour, as cameras write them, are read too. Null when
// the image is not one this road takes (alpha, no HEVC, a damaged tile, not twice `minSide`):
// the caller then decodes it through libheif.
// A single coded image is decoded by one decoder whose slices share the threads, so that
// only the coded picture is held (a 10-bit 12-megapixel one in some 70 MB).
// `file` is the file's bytes, in which `context` was read.
QImage heifReducedDecode(heif_context *context, heif_image_handle *image, const QByteArray &file,
                         int minSide);

// The same for a grid image that road does not take (more than 8 bits, 4:2:2 or 4:4:4 colour,
// alpha, another codec): libheif decodes one tile at a time, brought to 8 bits, and each is
// averaged down before the next, so no more than one tile is ever held whole. Null when the
// image is no grid, a tile fails, or the image is not twice `minSide`.
QImage heifReducedTileDecode(heif_context *context, heif_image_handle *image, int minSide);

// One decoded tile of such an image: its 4:2:0 planes, and where it lies in the stored (not yet
// turned) picture, cut to the picture's edges.
struct HevcTile {
    const uint8_t *plane[3] = {};
    int stride[3] = {};
    int x = 0, y = 0, width = 0, height = 0;
    // Only on the deep road: samples of more than 8 bits take two bytes each (native order),
    // 4:2:2 colour has a row for every picture row, and 4:4:4 a sample for every pixel too.
    int bits = 8;
    bool chromaEveryRow = false;
    bool chromaEveryColumn = false;
};

// The colours the image's samples mean, as H.273 code points: the file's description, else
// the stream's.
struct HevcColour {
    int matrix = 2, primaries = 2, transfer = 2;
    bool fullRange = false;
};

// Decodes every tile of a HEVC-coded HEIF image through FFmpeg, several at once, and hands each
// to `take` as it comes (in no particular order), after `begin` was told the stored size and
// agreed. False when the image is not one this road takes (alpha, more than 8 bits, no HEVC,
// not 4:2:0, a geometry heifGeometrySound refuses), a tile fails or does not decode to the size
// the grid gives it, or `take` refuses a tile. With `deep`, 10- and 12-bit samples and 4:2:2
// and 4:4:4 colour are taken too, as the tile says.
bool decodeHevcTiles(heif_context *context, heif_image_handle *image, const QByteArray &file,
                     const std::function<bool(int width, int height)> &begin,
                     const std::function<bool(const HevcTile &)> &take, HevcColour *colour,
                     bool deep = false);
