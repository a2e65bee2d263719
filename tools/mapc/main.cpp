// mapc: compiles the map library from its manifest, or draws every map of a
// compiled library onto one contact sheet for a visual check.
//
//   mapc --manifest maps.tsv --out DIR [--dcw DIR --cities FILE [--outlines CACHE]
//        [--us-states FILE --counties FILE]] [--jobs N] [--only FILE.mw0] [--stamp FILE]
//   mapc --manifest maps.tsv --maps DIR --contact-sheet OUT.png
#include "catalogue_index.h"
#include "compiler.h"
#include "gshhg.h"
#include "manifest.h"
#include "sheet.h"
#include "writer.h"

#include "util/error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

namespace {

struct Options {
    std::string manifest, out, only, stamp, maps, sheet, dcw, cities, outlines, usStates, counties, physical;
    int jobs = 1;
    bool fixPhysical = false; // write river points moved by the checks back into the table
    bool checkOnly = false;   // --check-physical: the checks and nothing else
};

[[noreturn]] void Usage()
{
    std::fputs("usage: mapc --manifest FILE --out DIR [--dcw DIR --cities FILE [--outlines CACHE]\n"
               "            [--us-states FILE --counties FILE] [--physical FILE [--fix-physical]]]\n"
               "            [--jobs N] [--only FILE.mw0] [--stamp FILE]\n"
               "       mapc --physical FILE --check-physical [--fix-physical]\n"
               "       mapc --manifest FILE --maps DIR --contact-sheet OUT.png\n",
               stderr);
    std::exit(2);
}

Options Parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage();
            return argv[++i];
        };
        const std::string arg = argv[i];
        if (arg == "--manifest")
            o.manifest = value();
        else if (arg == "--out")
            o.out = value();
        else if (arg == "--only")
            o.only = value();
        else if (arg == "--stamp")
            o.stamp = value();
        else if (arg == "--dcw")
            o.dcw = value();
        else if (arg == "--cities")
            o.cities = value();
        else if (arg == "--outlines")
            o.outlines = value(); // the country outlines as extracted before (made when missing)
        else if (arg == "--us-states")
            o.usStates = value(); // the states and capitals; with --counties, the state maps' counties
        else if (arg == "--counties")
            o.counties = value();
        else if (arg == "--physical")
            o.physical =
                value(); // the table of seas, rivers, mountains ... (checked, then named on the maps)
        else if (arg == "--fix-physical")
            o.fixPhysical = true;
        else if (arg == "--check-physical")
            o.checkOnly = true;
        else if (arg == "--maps")
            o.maps = value();
        else if (arg == "--contact-sheet")
            o.sheet = value();
        else if (arg == "--jobs")
            o.jobs = std::max(1, std::atoi(value().c_str()));
        else
            Usage();
    }
    if (o.checkOnly && !o.physical.empty())
        return o;
    if (o.manifest.empty() || (o.out.empty() == o.sheet.empty()) || (!o.sheet.empty() && o.maps.empty()) ||
        o.dcw.empty() != o.cities.empty() || o.usStates.empty() != o.counties.empty() ||
        (!o.counties.empty() && o.dcw.empty()) || (!o.physical.empty() && o.dcw.empty()))
        Usage();
    return o;
}

void CompileOne(const mapc::ManifestEntry &mapEntry, mapc::Gshhg &source, const mapc::ExtraData *extra,
                const std::string &outDir)
{
    QElapsedTimer timer;
    timer.start();
    const mapc::MapCompiler compiler(mapEntry);
    const mapc::CompiledMap map = compiler.Compile(source, extra);
    const std::string path = outDir + "/" + mapEntry.FileName();
    mapc::WriteMapFile(map, path);
    const std::string gazetteer = outDir + "/" + mapc::GazetteerFileName(mapEntry);
    if (extra)
        mapc::WriteGazetteer(map, gazetteer);
    else
        QFile::remove(QString::fromStdString(gazetteer)); // a stale one would name places wrongly
    const mapc::CompiledLayer *rivers = map.Find(mapc::LayerKind::Rivers);
    std::printf("%-44s %8zu points %9lld bytes %5zu places %5.3f river ink %6lld ms\n",
                mapEntry.FileName().c_str(), map.PointCount(),
                static_cast<long long>(QFileInfo(QString::fromStdString(path)).size()), map.places.size(),
                rivers ? compiler.Ink(rivers->lines) : 0.0, static_cast<long long>(timer.elapsed()));
    std::fflush(stdout);
}

// Each map in its own process: the shoreline library keeps per-session state and
// is not meant to be shared between threads.
bool CompileInChildren(const Options &o, const std::vector<mapc::ManifestEntry> &maps)
{
    std::deque<const mapc::ManifestEntry *> waiting;
    for (const mapc::ManifestEntry &mapEntry : maps)
        waiting.push_back(&mapEntry);
    std::vector<std::pair<std::unique_ptr<QProcess>, std::string>> running;
    bool ok = true;
    while (!waiting.empty() || !running.empty()) {
        while (!waiting.empty() && static_cast<int>(running.size()) < o.jobs) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedChannels);
            const std::string file = waiting.front()->FileName();
            waiting.pop_front();
            QStringList args{"--manifest", QString::fromStdString(o.manifest),
                             "--out",      QString::fromStdString(o.out),
                             "--only",     QString::fromStdString(file)};
            if (!o.dcw.empty())
                args << "--dcw" << QString::fromStdString(o.dcw) << "--cities"
                     << QString::fromStdString(o.cities) << "--outlines"
                     << QString::fromStdString(o.outlines);
            if (!o.physical.empty())
                args << "--physical" << QString::fromStdString(o.physical);
            if (!o.counties.empty())
                args << "--us-states" << QString::fromStdString(o.usStates) << "--counties"
                     << QString::fromStdString(o.counties);
            process->start(QCoreApplication::applicationFilePath(), args);
            if (!process->waitForStarted()) {
                std::fprintf(stderr, "mapc: cannot start a compiler process for %s\n", file.c_str());
                ok = false;
                continue;
            }
            running.emplace_back(std::move(process), file);
        }
        for (auto it = running.begin(); it != running.end();) {
            if (it->first->waitForFinished(50) || it->first->state() == QProcess::NotRunning) {
                if (it->first->exitStatus() != QProcess::NormalExit || it->first->exitCode() != 0) {
                    std::fprintf(stderr, "mapc: %s failed\n", it->second.c_str());
                    ok = false;
                }
                it = running.erase(it);
            } else {
                ++it;
            }
        }
    }
    return ok;
}

// The physical features' checks alone (while fixing the table): the report on
// standard output, with --fix-physical the table rewritten with rivers' points moved.
int CheckPhysicalOnly(const Options &o)
{
    std::vector<mapc::PhysicalFeature> features = mapc::ReadPhysicalTable(o.physical);
    const mapc::PhysicalCheckReport report = mapc::CheckPhysicalFeatures(features);
    std::fputs(report.Text().c_str(), stdout);
    if (o.fixPhysical)
        mapc::WritePhysicalTable(features, o.physical);
    return report.failures.empty() ? 0 : 1;
}

int Build(const Options &o)
{
    const std::vector<mapc::ManifestEntry> maps = mapc::ReadManifest(o.manifest);
    if (!QDir().mkpath(QString::fromStdString(o.out)))
        throw std::runtime_error("cannot create the folder " + o.out);
    // The country outlines are read through GMT once and handed to every map.
    std::unique_ptr<mapc::ExtraData> extra;
    std::unique_ptr<QTemporaryFile> outlineFile;
    Options options = o;
    if (!o.dcw.empty()) {
        extra = std::make_unique<mapc::ExtraData>(mapc::ReadExtraData(o.dcw, o.cities));
        if (!o.usStates.empty())
            mapc::ReadUsStates(*extra, o.usStates, o.counties);
        if (!o.physical.empty())
            extra->physical = mapc::ReadPhysicalTable(o.physical);
        if (!o.outlines.empty() && QFileInfo::exists(QString::fromStdString(o.outlines))) {
            // One map's process takes only the rings its region may show.
            std::unique_ptr<mapc::MapCompiler> only;
            for (const mapc::ManifestEntry &mapEntry : maps)
                if (!o.only.empty() && mapEntry.FileName() == o.only)
                    only = std::make_unique<mapc::MapCompiler>(mapEntry);
            extra->outlines = mapc::ReadOutlines(o.outlines, only ? &only->DataRegion() : nullptr);
        } else if (!o.outlines.empty()) {
            // Kept for the next runs (while working on a few maps).
            mapc::Gshhg source;
            extra->outlines = mapc::ExtractOutlines(source, *extra);
            mapc::WriteOutlines(extra->outlines, o.outlines);
        } else {
            mapc::Gshhg source;
            extra->outlines = mapc::ExtractOutlines(source, *extra);
            if (o.only.empty() && o.jobs > 1) {
                outlineFile = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/mapc-outlines-XXXXXX");
                if (!outlineFile->open())
                    throw std::runtime_error("cannot create a temporary file for the country outlines");
                options.outlines = outlineFile->fileName().toStdString();
                mapc::WriteOutlines(extra->outlines, options.outlines);
            }
        }
    }
    if (!o.only.empty()) {
        for (const mapc::ManifestEntry &mapEntry : maps) {
            if (mapEntry.FileName() == o.only) {
                mapc::Gshhg source;
                CompileOne(mapEntry, source, extra.get(), o.out);
                return 0;
            }
        }
        throw std::runtime_error("the manifest has no map " + o.only);
    }

    QElapsedTimer timer;
    timer.start();
    // The catalogue's index is made beside the maps, and the physical features are
    // checked against the database, on one thread of their own while the compiler
    // processes run. One thread for both: each needs a session of the shoreline
    // library, whose state is not safe to share between threads (two sessions at
    // once crashed the build now and then; compiling in this process, with one
    // job, it waits until the maps are done). Every failure of the check is
    // listed, and any fails the build: a wrong point is fixed in the table.
    std::future<std::string> aside;
    if (extra) {
        const auto policy = o.jobs > 1 ? std::launch::async : std::launch::deferred;
        aside = std::async(policy, [&o, &maps, &extra]() -> std::string {
            {
                mapc::Gshhg source;
                mapc::WriteCatalogueIndex(maps, mapc::IndexPlaces(source, *extra), o.out + "/catalogue.tsv",
                                          extra->physical);
            }
            if (extra->physical.empty())
                return {};
            std::vector<mapc::PhysicalFeature> features = extra->physical;
            const mapc::PhysicalCheckReport report = mapc::CheckPhysicalFeatures(features);
            const std::string text = report.Text();
            QSaveFile f(QString::fromStdString(o.out + "/physical-check.txt"));
            if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), qint64(text.size())) < 0 || !f.commit())
                throw std::runtime_error("cannot write the physical features' check report");
            if (o.fixPhysical)
                mapc::WritePhysicalTable(features, o.physical);
            return report.failures.empty() ? std::string()
                                           : text + "mapc: " + std::to_string(report.failures.size()) +
                                                 " physical features failed the checks (listed above)\n";
        });
    }
    bool ok = true;
    if (o.jobs > 1) {
        ok = CompileInChildren(options, maps);
    } else {
        mapc::Gshhg source;
        for (const mapc::ManifestEntry &mapEntry : maps)
            CompileOne(mapEntry, source, extra.get(), o.out);
    }
    if (aside.valid()) {
        const std::string failed = aside.get(); // rethrows what went wrong
        if (!failed.empty()) {
            std::fputs(failed.c_str(), stderr);
            ok = false;
        }
    }
    if (!ok)
        return 1;

    // Maps dropped from the manifest leave the library too.
    std::set<QString> wanted;
    for (const mapc::ManifestEntry &mapEntry : maps)
        wanted.insert(QString::fromStdString(mapEntry.FileName()));
    QDir dir(QString::fromStdString(o.out));
    for (const mapc::ManifestEntry &mapEntry : maps)
        wanted.insert(QString::fromStdString(mapc::GazetteerFileName(mapEntry)));
    for (const QString &name : dir.entryList({"*.mw0", "*.mwg"}, QDir::Files))
        if (!wanted.count(name))
            dir.remove(name);
    std::printf("mapc: %zu maps in %.1f s\n", maps.size(), timer.elapsed() / 1000.0);

    if (!o.stamp.empty()) {
        QSaveFile stamp(QString::fromStdString(o.stamp));
        if (!stamp.open(QIODevice::WriteOnly) ||
            stamp.write(QByteArray::number(qint64(maps.size())) + "\n") < 0 || !stamp.commit())
            throw std::runtime_error("cannot write " + o.stamp);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = Parse(argc, argv);
    try {
        if (!options.sheet.empty()) {
            // A build step has no display; drawing the contact sheet needs none.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            QGuiApplication app(argc, argv);
            const std::vector<mapc::ManifestEntry> maps = mapc::ReadManifest(options.manifest);
            mapc::DrawContactSheet(maps, options.maps, options.sheet);
            return 0;
        }
        QCoreApplication app(argc, argv);
        if (options.checkOnly)
            return CheckPhysicalOnly(options);
        return Build(options);
    } catch (const kartavel::KartavelError &e) {
        std::fprintf(stderr, "mapc: %s\n", qPrintable(e.error().description));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mapc: %s\n", e.what());
    }
    return 1;
}
