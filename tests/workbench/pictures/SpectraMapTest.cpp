/*
 * Checks how a long series of spectra becomes a picture, from the bytes of a PNG file through the
 * palette index of each map pixel to the finished SVG file. The PNG is unpacked here by hand, and
 * the pixel maps are small enough to work out on paper. The last two tests build a series with
 * LongSeries, let WriteResultGraphs write its files to the test folder, read them back with
 * ReadFile and look for markup with Has and Count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/MissingValues.h"
#include "platform/Error.h"
#include "workbench/objects/CurveSetImpl.h"
#include "workbench/objects/DataVectorImpl.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/pictures/PngImage.h"
#include "workbench/pictures/ResultGraphs.h"
#include "workbench/pictures/SpectraMap.h"
#include "workbench/services/TextCatalogImpl.h"

namespace zuno::workbench {
namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over the bits already
// gathered. Bytes 0, 0, 1, 44 give 1 * 256 + 44 = 300. Four bytes must be present from at onwards.
uint32_t BigEndian(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

TEST(PngImage, Base64AndTheFileFrame) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(PngImage::Base64(bytes), text) << bytes;

    // A picture larger than one stored block: its rows come back whole, each after its filter
    // byte, and the file ends with the constant end chunk.
    const int w = 300, h = 250;
    // 300 * 250 pixels and 250 filter bytes make 75250 bytes, above the 65535 a stored deflate
    // block can hold, so at least two blocks are needed.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
    // A row's length leaves 6 over when divided by 7, so neighbouring rows start with different
    // values and a shifted or swapped row shows. The seven values match the seven palette entries
    // below.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 7);
    const std::string png = PngImage::Indexed(
        w, h, pixels,
        {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The width comes after the 8-byte signature and the 4-byte length and 4-byte type of the
    // first chunk; the height follows it.
    EXPECT_EQ(BigEndian(png, 16), static_cast<uint32_t>(w));
    EXPECT_EQ(BigEndian(png, 20), static_cast<uint32_t>(h));
    // The explicit length is needed because the literal starts with zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(png.substr(png.size() - 12), std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
    const size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::string raw;
    size_t at = idat + 4 + 2;  // after the zlib header
    for (bool last = false; !last;) {
        // A stored block has a flag byte whose lowest bit marks the last block, a two-byte length
        // with the low byte first, the length's complement and then the data, hence the offset of
        // 5. The walk relies on the blocks lying in one unbroken IDAT chunk.
        last = (png[at] & 1) != 0;
        const size_t n = static_cast<uint8_t>(png[at + 1]) | static_cast<uint8_t>(png[at + 2]) << 8;
        raw.append(png, at + 5, n);
        at += 5 + n;
    }
    ASSERT_EQ(raw.size(), pixels.size() + h);
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(raw[static_cast<size_t>(y) * (w + 1)], '\0');
        ASSERT_EQ(raw.compare(static_cast<size_t>(y) * (w + 1) + 1, w,
                              reinterpret_cast<const char*>(pixels.data()) + y * w, w),
                  0)
            << "row " << y;
    }
    EXPECT_THROW(PngImage::Indexed(2, 2, {0, 0, 0}, {{0, 0, 0}}), zuno::RuntimeError);
}

TEST(SpectraMap, EachPixelShowsTheMeanOfItsValuesAndGreyWhereNoneWasMeasured) {
    // Four points by two scans into 2 x 2 pixels: each pixel two values of one scan.
    SpectraMap map;
    map.x = {1, 2, 3, 4};
    map.y = {10, 20};
    const std::vector<double> values = {0,
                                        2,
                                        4,
                                        6,  // scan at 10: the bottom row
                                        8,
                                        10,
                                        Missing::kNumber,
                                        Missing::kNumber};
    // Scan k and point i pick the value: k = 1, i = 1 gives values[5] = 10.
    map.z = [&values](size_t k, size_t i) { return values[k * 4 + i]; };
    // The values span 0 ... 10.
    auto level = [](double v) {
        return static_cast<uint8_t>(std::lround(v / 10 * (kMapLevels - 1)));
    };
    const std::vector<uint8_t> p = SpectraMapPixels(map, 2, 2);
    ASSERT_EQ(p.size(), 4u);
    // Row 0 is the top of the picture and holds the later scan, so p[0] is the mean of 8 and 10.
    // The missing pair beside it takes no part in the span.
    EXPECT_EQ(p[0], level(9));  // 8 and 10
    EXPECT_EQ(p[1], kMapMissing);
    EXPECT_EQ(p[2], level(1));  // 0 and 2
    EXPECT_EQ(p[3], level(5));  // 4 and 6
    // A series coarser than the picture: every pixel takes the nearest value.
    const std::vector<uint8_t> fine = SpectraMapPixels(map, 8, 6);
    EXPECT_EQ(fine[0], level(8));
    EXPECT_EQ(fine[5 * 8 + 7], level(6));
    // Each value covers 2 columns by 3 rows here, so the two missing ones leave 2 * 2 * 3 = 12
    // grey pixels.
    EXPECT_EQ(std::count(fine.begin(), fine.end(), kMapMissing), 3 * 4);
}

// Scans over 911 wavelengths, a scan a minute; sample s measures s times the first's spectrum.
std::shared_ptr<AcqDataImpl> LongSeries(int32_t scans, int32_t samples = 1) {
    HostMethodImpl method;
    method.SetDimCount(2);
    method.SetDimDescCount(1, 1);
    method.SetDimLength(1, 911);
    method.SetDimDesc(1, 1, FieldDescImpl::Make("Wl", ValueType::Number, "Wl", "nm"));
    for (int32_t i = 1; i <= 911; ++i) method.SetDimValue(1, 1, i, 189.0 + i);
    method.SetDimDescCount(2, 1);
    method.SetDimLength(2, scans);
    method.SetDimDesc(2, 1, FieldDescImpl::Make("Time", ValueType::Number, "Time", "min"));
    for (int32_t k = 1; k <= scans; ++k) method.SetDimValue(2, 1, k, k - 1.0);
    auto data = std::make_shared<AcqDataImpl>();
    data->InitFromMethod(method);
    // The 1e-3 a scan is not multiplied by s, so sample 2 is not an exact multiple of sample 1.
    // Were it one, maps scaled to their own span would come out alike, and the comparison in the
    // last test could not tell them apart.
    for (int32_t s = 1; s <= samples; ++s) {
        data->AddResult(1, s, "S" + std::to_string(s));
        for (int32_t k = 1; k <= scans; ++k)
            for (int32_t i = 1; i <= 911; ++i)
                data->StorePoint(s, i, k, 1, DataVectorImpl({s * std::sin(i / 50.0) + k * 1e-3}),
                                 0);
    }
    return data;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SpectraMap, ALongSeriesIsDrawnAsAMapAndAFewSpectraInAPictureUnder2MB) {
    const auto data = LongSeries(1440);
    // The page's graph as the run left it: every scan whole, or the last one stopped part of
    // the way (a scan still being measured, or an instrument that died mid-scan).
    for (const int32_t lastScanPoints : {911, 400}) {
        SCOPED_TRACE(lastScanPoints);
        QVGraphControl graph;
        graph.SetAxisCaption(1, "Wl");
        graph.SetAxisUnit(1, "nm");
        DataVectorImpl x;
        CurveSetImpl curves;
        data->ResultData(1, 1, 1, x, curves);
        for (int32_t k = 1; k <= curves.Count(); ++k) {
            DataVectorImpl y(curves.Vector(k)->Values());
            // Only the graph's last curve is cut short; the data object still holds the whole
            // scan, and y then has fewer points than x.
            if (k == curves.Count()) y.SetCount(lastScanPoints);
            graph.SetCurveData(graph.AddCurve("S1(" + std::to_string(k - 1) + ")"), x, y);
        }
        TextCatalogImpl catalog;
        const ResultGraphs written = WriteResultGraphs(graph, *data, nullptr, catalog, '.',
                                                       ::testing::TempDir(), "long", "Long series");
        const std::string svg = ReadFile(written.graph);
        // The series has 1440 * 911 = 1311840 points, too many to write out one by one within this
        // limit.
        EXPECT_LT(svg.size(), 2u * 1024 * 1024);
        EXPECT_EQ(Count(svg, "<image "), 2u) << "the map and its colour scale";
        EXPECT_TRUE(Has(svg, ">Time [min]<"));
        EXPECT_EQ(Count(svg, "<path "), static_cast<size_t>(kChosenCurves));
        EXPECT_TRUE(Has(svg, ">S1(0)<"));
        EXPECT_TRUE(Has(svg, ">S1(1439)<"));
        EXPECT_TRUE(Has(svg, ">12 of 1440 curves shown<"));
        std::filesystem::remove(written.graph);
    }
}

// Each sample of a long series gets a map of its own scans, though the graph given shows
// none of them (a page shows only the last sample).
TEST(SpectraMap, EverySampleOfALongSeriesHasItsOwnMap) {
    const auto data = LongSeries(60, 2);
    QVGraphControl graph;
    TextCatalogImpl catalog;
    const ResultGraphs written = WriteResultGraphs(graph, *data, nullptr, catalog, '.',
                                                   ::testing::TempDir(), "two", "Two samples");
    ASSERT_EQ(written.samples.size(), 2u);
    std::vector<std::string> maps;
    for (size_t n = 0; n < 2; ++n) {
        const std::string svg = ReadFile(written.samples[n]);
        EXPECT_EQ(Count(svg, "<image "), 2u) << written.samples[n];
        // Curve names count scans from 0, so the 60th scan is 59.
        EXPECT_TRUE(Has(svg, ">S" + std::to_string(n + 1) + "(59)<")) << written.samples[n];
        const size_t image = svg.find("<image ");
        ASSERT_NE(image, std::string::npos);
        maps.push_back(svg.substr(image, svg.find("/>", image) - image));
        std::filesystem::remove(written.samples[n]);
    }
    EXPECT_NE(maps[0], maps[1]) << "each map shows its own sample's values";
    std::filesystem::remove(written.graph);
}

}  // namespace
}  // namespace zuno::workbench
