#pragma once

#include <QImage>
#include <QString>

#include <libheif/heif.h>

#include <cstdint>
#include <vector>

// Each reference box of item `id`, in the file's order: its type and the items it names.
struct HeifReference {
    uint32_t type = 0;
    std::vector<heif_item_id> to;
};
std::vector<HeifReference> heifItemReferences(heif_context *context, heif_item_id id);
// The items `id`'s first reference of `type` names (a grid's "dimg": its tiles in row order, as
// libheif takes them); none when it has none.
std::vector<heif_item_id> heifFirstReference(heif_context *context, heif_item_id id, uint32_t type);

// Whether every decoder of ours, and libheif, can decode `image` without touching memory
// outside its picture, and all of them give it the one size the file declares. libheif
// (1.19) pastes a grid's tiles where the tiles' own sizes put them, even below or right of
// the picture, misplaces the colour of tiles that start on an odd pixel, and crops by a clean
// aperture that reaches outside the picture; the grid's size box, its tiles and the image's
// turns and crop must therefore all agree. Sets `why` when not.
bool heifGeometrySound(heif_context *context, heif_image_handle *image, QString *why = nullptr);

// Whether the file crops `image`. libheif (1.19) crops 4:2:0 colour by rounding its last row
// and column up, one past the planes, so a cropped image is decoded as stored by heifDecode and
// cropped by heifTransformed.
bool heifCropped(heif_context *context, heif_image_handle *image);

// libheif's decode of `image`: turned and mirrored by libheif, or, when heifCropped, as stored.
heif_error heifDecode(heif_context *context, heif_image_handle *image, heif_colorspace colorspace,
                      heif_chroma chroma, heif_image **decoded);

// The largest picture, in pixels, that heifDecode or heifDecodeTile had libheif decode, or that
// noteHeifDecode was told of, since the last reset: what the decodes behind a thumbnail held
// at most at once.
qint64 heifLargestDecode();
void resetHeifLargestDecode();
// Counts a picture of `pixels` decoded whole outside libheif (a tile FFmpeg decodes).
void noteHeifDecode(qint64 pixels);

// Decodes one tile of a grid image (column `column`, row `row`, as stored), as 8-bit samples.
heif_error heifDecodeTile(heif_image_handle *grid, heif_colorspace colorspace, heif_chroma chroma,
                          uint32_t column, uint32_t row, heif_image **decoded);

// Whether heifDecode gave `image` the size the file declares for it (as stored, for a cropped
// image): libheif takes a coded image's size from its stream and not from its size box, so a
// file can say one size and decode to another. Sets `why` when not.
bool heifDecodedAsDeclared(heif_context *context, heif_image_handle *image,
                           const heif_image *decoded, QString *why = nullptr);

// The file's crop, turns and mirrors of `image`, in the file's order, done on `stored`: the
// picture as stored, at any scale.
QImage heifTransformed(heif_context *context, heif_image_handle *image, QImage stored);
