// The program icon: a clock face (a teal rim, a light dial, four hour marks
// on the larger sizes, two dark hands at three o'clock and a red centre cap),
// drawn with 8x8 supersampling and stored as 32-bit images with alpha and an
// AND mask in one ICO file.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "datagen.h"

namespace datagen {

namespace {

struct Colour {
    double r, g, b;
};

constexpr Colour kRim{0x1E / 255.0, 0x5B / 255.0, 0x74 / 255.0};
constexpr Colour kDial{0xFB / 255.0, 0xF8 / 255.0, 0xF0 / 255.0};
constexpr Colour kHands{0x1F / 255.0, 0x2A / 255.0, 0x33 / 255.0};
constexpr Colour kCap{0xD9 / 255.0, 0x45 / 255.0, 0x3B / 255.0};

// A premultiplied RGBA pixel.
struct Pixel {
    double r = 0, g = 0, b = 0, a = 0;
};

using Shape = std::function<bool(double x, double y)>;

Shape disc(double cx, double cy, double radius) {
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

// A stroke with round ends from (ax, ay) to (bx, by).
Shape stroke(double ax, double ay, double bx, double by, double half_width) {
    return [=](double x, double y) {
        const double dx = bx - ax, dy = by - ay;
        const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        const double ex = x - (ax + t * dx), ey = y - (ay + t * dy);
        return ex * ex + ey * ey <= half_width * half_width;
    };
}

class Canvas {
  public:
    explicit Canvas(int size) : size_(size), pixels_(static_cast<std::size_t>(size * size)) {}

    // Paints `shape` in `colour` over what is there, anti-aliased.
    void paint(const Shape& shape, Colour colour) {
        constexpr int kSub = 8;
        for (int py = 0; py < size_; ++py) {
            for (int px = 0; px < size_; ++px) {
                int hits = 0;
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx)
                        hits += shape(px + (sx + 0.5) / kSub, py + (sy + 0.5) / kSub) ? 1 : 0;
                const double cover = static_cast<double>(hits) / (kSub * kSub);
                Pixel& p = pixels_[static_cast<std::size_t>(py * size_ + px)];
                p.r = colour.r * cover + p.r * (1 - cover);
                p.g = colour.g * cover + p.g * (1 - cover);
                p.b = colour.b * cover + p.b * (1 - cover);
                p.a = cover + p.a * (1 - cover);
            }
        }
    }

    // The image as an ICO entry: a BITMAPINFOHEADER of twice the height, the
    // BGRA rows bottom-up with straight alpha, then the AND mask (1 = transparent).
    Bytes dib() const {
        const std::uint32_t mask_row = static_cast<std::uint32_t>((size_ + 31) / 32 * 4);
        const std::uint32_t image_size = static_cast<std::uint32_t>(size_ * size_ * 4) + mask_row * size_;
        Bytes out;
        put_u32(out, 40);
        put_u32(out, static_cast<std::uint32_t>(size_));
        put_u32(out, static_cast<std::uint32_t>(size_ * 2));
        put_u16(out, 1);
        put_u16(out, 32);
        put_u32(out, 0);  // BI_RGB
        put_u32(out, image_size);
        for (int i = 0; i < 4; ++i) put_u32(out, 0);
        for (int y = size_ - 1; y >= 0; --y) {
            for (int x = 0; x < size_; ++x) {
                const Pixel& p = at(x, y);
                const auto channel = [&](double premultiplied) {
                    return static_cast<std::uint8_t>(
                        p.a > 0 ? std::lround(255 * std::min(premultiplied / p.a, 1.0)) : 0);
                };
                out.insert(out.end(), {channel(p.b), channel(p.g), channel(p.r), alpha(p)});
            }
        }
        for (int y = size_ - 1; y >= 0; --y) {
            Bytes row(mask_row, 0);
            for (int x = 0; x < size_; ++x)
                if (alpha(at(x, y)) == 0)
                    row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            out.insert(out.end(), row.begin(), row.end());
        }
        return out;
    }

  private:
    const Pixel& at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * size_ + x)]; }
    static std::uint8_t alpha(const Pixel& p) { return static_cast<std::uint8_t>(std::lround(255 * p.a)); }

    int size_;
    std::vector<Pixel> pixels_;
};

Bytes clock_face(int size) {
    Canvas canvas(size);
    const double n = size;
    const double c = n / 2;
    const double outer = c - 0.5;
    const double dial = outer - std::max(1.5, n * 0.09);
    const double hand = std::max(1.0, std::round(n / 20.0));  // half width
    canvas.paint(disc(c, c, outer), kRim);
    canvas.paint(disc(c, c, dial), kDial);
    if (size >= 32) {
        for (const auto& [dx, dy] :
             std::array<std::pair<double, double>, 4>{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}})
            canvas.paint(stroke(c + dx * dial * 0.72, c + dy * dial * 0.72, c + dx * dial * 0.86,
                                c + dy * dial * 0.86, hand * 0.6),
                         kHands);
    }
    canvas.paint(stroke(c, c, c, c - dial * 0.78, hand), kHands);         // minute hand at twelve
    canvas.paint(stroke(c, c, c + dial * 0.52, c, hand * 1.15), kHands);  // hour hand at three
    canvas.paint(disc(c, c, std::max(1.2, n * 0.07)), kCap);
    return canvas.dib();
}

}  // namespace

Bytes make_icon() {
    constexpr std::array<int, 3> sizes = {16, 32, 48};
    std::vector<Bytes> images;
    for (int size : sizes) images.push_back(clock_face(size));

    Bytes out;
    put_u16(out, 0);  // reserved
    put_u16(out, 1);  // icon
    put_u16(out, static_cast<std::uint16_t>(sizes.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(sizes[i]));
        out.push_back(static_cast<std::uint8_t>(sizes[i]));
        out.push_back(0);  // no palette
        out.push_back(0);
        put_u16(out, 1);   // planes
        put_u16(out, 32);  // bits per pixel
        put_u32(out, static_cast<std::uint32_t>(images[i].size()));
        put_u32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

}  // namespace datagen
