#pragma once

#include <QByteArray>

#include <exiv2/exiv2.hpp>

#include <optional>

// An IPTC block as a file stores it: a list of datasets. An edit rewrites only the datasets
// whose values changed, each where the first of its kind stood; every other dataset keeps its
// bytes and its place.

// `raw` with the datasets that differ between `before` (as read from it) and `after` written
// anew; none when `raw` is no block of datasets.
std::optional<QByteArray> editedIptcBlock(const QByteArray &raw, const Exiv2::IptcData &before,
                                          const Exiv2::IptcData &after);

// Photoshop resources with their IPTC resource set to `iptc` (removed when empty, added when
// missing) and their IPTC digest, where they have one, made its MD5; none when `resources`
// are not a list of resources.
std::optional<QByteArray> withIptcResource(const QByteArray &resources, const QByteArray &iptc);

// The data of resource `id` in Photoshop resources; none when absent.
std::optional<QByteArray> photoshopResource(const QByteArray &resources, quint16 id);
