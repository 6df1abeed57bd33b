#pragma once

// The file-record enumerations (name form in file records,).

#include "models/enum_names.h"

namespace kv {

// The first value, `photo`, is the fallback for an unrecognised name.
enum class MediaFieldname {
    photo,
    productgallery,
    customer,
    productcategory,
    productgroup,
    cashs,
    inout,
    product,
    banner,
    social,
    profile,
    media,
    x,
    brand
};
KV_ENUM_NAMES(MediaFieldname, u"photo", u"productgallery", u"customer", u"productcategory",
              u"productgroup", u"cashs", u"inout", u"product", u"banner", u"social", u"profile",
              u"media", u"x", u"brand");

// `archive` is the fallback.
enum class MediaFileType { archive, audio, document, image, video, pdf };
KV_ENUM_NAMES(MediaFileType, u"archive", u"audio", u"document", u"image", u"video", u"pdf");

// `AudioMimeType` is the fallback of a reading by name. File records map MIME texts by their
// type instead (mimeTypeFromText).
enum class MimeType { AudioMimeType, ArchiveMimeType, DocumentMimeType, image_jpeg, VideoMimeType };
KV_ENUM_NAMES(MimeType, u"AudioMimeType", u"ArchiveMimeType", u"DocumentMimeType", u"image_jpeg",
              u"VideoMimeType");

} // namespace kv
