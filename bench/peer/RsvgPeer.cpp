/*
 * Runs librsvg on a document in memory, either parsing alone or parsing and drawing. Both entry
 * points go through Load, own the handle it returns and release it before they return.
 */
#include "bench/peer/RsvgPeer.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace rsvgpeer {

namespace {

RsvgHandle *Load(const char *data, std::size_t length)
{
    GError *error = nullptr;
    RsvgHandle *handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8 *>(data), gsize(length), &error);
    // On failure librsvg returns null and sets error, which the caller owns; it is freed here, and
    // the null handle alone reports the refusal.
    if (error)
        g_error_free(error);
    return handle;
}

} // namespace

bool Parse(const char *data, std::size_t length)
{
    RsvgHandle *handle = Load(data, length);
    if (!handle)
        return false;
    g_object_unref(handle);
    return true;
}

// Also false when the bytes parse but the rendering fails.
bool ParseAndBuild(const char *data, std::size_t length, double width, double height)
{
    RsvgHandle *handle = Load(data, length);
    if (!handle)
        return false;
    // Null extents make the recording surface unbounded.
    cairo_surface_t *surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t *cr = cairo_create(surface);
    const RsvgRectangle viewport = {0.0, 0.0, width, height};
    GError *error = nullptr;
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (error)
        g_error_free(error);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return drawn;
}

} // namespace rsvgpeer
