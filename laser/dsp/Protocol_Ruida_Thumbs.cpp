/*
 * Renders a plan's output shapes as two one-bit thumbnails and appends them to the job bytes.
 * Monochrome draws at four times the final size and shrinks the result, and WriteBands packs it
 * into coded bands. Data is only ever appended, so the 144-pixel picture comes before the
 * 300-pixel one.
 */
#include "laser/dsp/Protocol_Ruida.h"

#include "geometry/raster/JobThumbnail.h"
#include "jobs/CutPlan.h"

namespace {

// The 1-bit image's rows bottom-up, each `pad` zero bits longer, packed seven bits a byte
// (first bit in bit 6), in bands of `rowsPerBand` rows after the two code bytes.
void WriteBands(const QImage &mono, int pad, int rowsPerBand, quint8 code, QByteArray &out)
{
    const int w = mono.width(), h = mono.height();
    for (int band = 0; band * rowsPerBand < h; ++band) {
        out.append(char(0xE7));
        out.append(char(code));
        int bits = 0, acc = 0;
        auto put = [&](int bit) {
            acc = (acc << 1) | bit;
            if (++bits == 7) {
                out.append(char(acc));
                bits = acc = 0;
            }
        };
        for (int r = band * rowsPerBand; r < (band + 1) * rowsPerBand && r < h; ++r) {
            const uchar *line = mono.constScanLine(h - 1 - r);
            for (int x = 0; x < w; ++x) {
                // Format_MonoLSB keeps pixel x in bit x & 7 of its byte. A set bit counts as light
                // and is sent as 0, so dark pixels become ones.
                const bool light = (line[x >> 3] >> (x & 7)) & 1;
                put(light ? 0 : 1);
            }
            for (int p = 0; p < pad; ++p)
                put(0);
        }
        // An unfinished group is shifted up so its first bit still lands in bit 6. The sizes used
        // below fill whole bytes: 144 + 3 bits make 21 bytes a row, 300 + 1 make 43.
        if (bits > 0)
            out.append(char(acc << (7 - bits)));
    }
}

QImage Monochrome(CutPlan *plan, int render, int size)
{
    JobThumbnail thumb;
    thumb.SetSize(render, render);
    thumb.SetShapes(plan->output);
    thumb.Render(false, false);
    thumb.Resize(size, size);
    thumb.ToMonochrome();
    return thumb.Image().convertToFormat(QImage::Format_MonoLSB);
}

} // namespace

void Protocol_Ruida::WriteThumbnails(CutPlan *plan, QByteArray &out)
{
    WriteBands(Monochrome(plan, 576, 144), 3, 48, 0x11, out);
    WriteBands(Monochrome(plan, 1200, 300), 1, 20, 0x12, out);
}
