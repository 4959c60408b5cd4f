// make_icons: writes the application icon into an icon theme folder, as
// PNG files of the given sizes and as one scalable SVG, all from the
// program's own drawing of it.
//
//   make_icons OUTDIR NAME SIZE...
//
// gives OUTDIR/hicolor/<S>x<S>/apps/NAME.png for each size and
// OUTDIR/hicolor/scalable/apps/NAME.svg. Exit code 1 with a message on
// stderr when a file cannot be written.
#include "console/res/app_icon.h"

#include <QImage>
#include <QString>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

int Fail(const std::string& why)
{
    std::fprintf(stderr, "make_icons: %s\n", why.c_str());
    return 1;
}

// Creates the folder of path; false with a message when it cannot.
bool MakeFolder(const std::filesystem::path& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        Fail("cannot create " + dir.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) return Fail("usage: make_icons OUTDIR NAME SIZE...");
    const std::filesystem::path theme = std::filesystem::path(argv[1]) / "hicolor";
    const std::string name = argv[2];

    for (int i = 3; i < argc; ++i) {
        const std::string_view arg = argv[i];
        int size = 0;
        const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), size);
        const QImage image = ec == std::errc() && end == arg.data() + arg.size() ? res::AppIconImage(size) : QImage();
        if (image.isNull()) return Fail("\"" + std::string(arg) + "\" is not an icon size (1 to 1024)");
        const std::filesystem::path dir = theme / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        if (!MakeFolder(dir)) return 1;
        const std::filesystem::path file = dir / (name + ".png");
        if (!image.save(QString::fromStdString(file.string()), "PNG")) return Fail("cannot write " + file.string());
    }

    const std::filesystem::path dir = theme / "scalable" / "apps";
    if (!MakeFolder(dir)) return 1;
    const std::filesystem::path file = dir / (name + ".svg");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << res::AppIconSvg();
    out.close();
    if (!out) return Fail("cannot write " + file.string());
    return 0;
}
