#include "gshhg.h"

#include <cstdio>
#include <gmt/gmt.h>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#define MAPC_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MAPC_ASAN 1
#endif
#endif

#ifdef MAPC_ASAN
// GMT keeps a few small strings per module call past the session's end; they
// are the library's, not ours, and would fail every sanitized run at exit.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libgmt.so\nleak:libnetcdf.so\nleak:libhdf5\n";
}
#endif

namespace mapc {

namespace {

int PrintToStderr(FILE *, const char *message)
{
    std::fputs(message, stderr);
    return 0;
}

std::string Format(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", v);
    return buffer;
}

} // namespace

Gshhg::Gshhg()
{
    m_api =
        GMT_Create_Session("mapc", GMT_PAD_DEFAULT,
                           GMT_SESSION_NOEXIT | GMT_SESSION_EXTERNAL | GMT_SESSION_NOHISTORY, PrintToStderr);
    if (!m_api)
        throw std::runtime_error("cannot start a GMT session");
}

Gshhg::~Gshhg()
{
    GMT_Destroy_Session(m_api);
}

std::vector<LineLL> Gshhg::Extract(const Region &region, char resolution, const std::string &selection,
                                   const std::string &extra)
{
    const std::string args = "-R" + Format(region.west) + "/" + Format(region.east) + "/" +
                             Format(region.south) + "/" + Format(region.north) + " -D" + resolution + " " +
                             selection + " " + extra;
    std::vector<LineLL> pieces;
    for (NamedPiece &piece : Run(args))
        pieces.push_back(std::move(piece.line));
    return pieces;
}

std::vector<Gshhg::NamedPiece> Gshhg::ExtractOutlines(const std::string &dcwDir, const std::string &codes)
{
    if (codes.empty())
        return {};
    if (dcwDir.find_first_of(" \t\"'") != std::string::npos)
        throw std::runtime_error("the country outline folder \"" + dcwDir +
                                 "\" has a blank or quote in its name");
    // Quiet (-Ve): the outlines warn about state codes their list has and their data lacks.
    std::vector<NamedPiece> pieces = Run("-E" + codes + " -Ve --DIR_DCW=" + dcwDir);
    // Segment headers read " France Segment 3"; the name is what comes before " Segment".
    for (NamedPiece &piece : pieces) {
        std::string &name = piece.name;
        const std::size_t at = name.rfind(" Segment");
        if (at != std::string::npos)
            name.erase(at);
        const std::size_t first = name.find_first_not_of(' ');
        name.erase(0, first == std::string::npos ? name.size() : first);
    }
    return pieces;
}

std::vector<Gshhg::NamedPiece> Gshhg::ExtractOutlines(const std::string &dcwDir,
                                                      const std::vector<std::string> &codes)
{
    // The coast module reads only the first 256 characters or so of one option, so
    // the codes go in as many -E options as they need, all in one call.
    std::string options;
    std::size_t length = 0;
    for (const std::string &code : codes) {
        if (options.empty() || length + code.size() >= 180) {
            options += options.empty() ? "" : " -E";
            length = 0;
        } else {
            options += ",";
        }
        options += code;
        length += code.size() + 1;
    }
    return ExtractOutlines(dcwDir, options);
}

std::vector<Gshhg::NamedPiece> Gshhg::Run(const std::string &options)
{
    char virtualFile[GMT_VF_LEN] = {};
    if (GMT_Open_VirtualFile(m_api, GMT_IS_DATASET, GMT_IS_LINE,
                             static_cast<unsigned>(GMT_OUT) | static_cast<unsigned>(GMT_IS_REFERENCE),
                             nullptr, virtualFile) != GMT_NOERROR)
        throw std::runtime_error("cannot open a GMT virtual file");
    const std::string args = options + " -M ->" + virtualFile;
    const int status = GMT_Call_Module(m_api, "coast", GMT_MODULE_CMD, const_cast<char *>(args.c_str()));
    auto *data = status == GMT_NOERROR ? static_cast<GMT_DATASET *>(GMT_Read_VirtualFile(m_api, virtualFile))
                                       : nullptr;
    std::vector<NamedPiece> pieces;
    if (data) {
        for (uint64_t t = 0; t < data->n_tables; ++t) {
            const GMT_DATATABLE *table = data->table[t];
            for (uint64_t s = 0; s < table->n_segments; ++s) {
                const GMT_DATASEGMENT *segment = table->segment[s];
                if (segment->n_rows == 0 || segment->n_columns < 2)
                    continue;
                NamedPiece piece;
                if (segment->header)
                    piece.name = segment->header;
                piece.line.resize(segment->n_rows);
                for (uint64_t r = 0; r < segment->n_rows; ++r)
                    piece.line[r] = {segment->data[0][r], segment->data[1][r]};
                pieces.push_back(std::move(piece));
            }
        }
    }
    GMT_Close_VirtualFile(m_api, virtualFile);
    if (data)
        GMT_Destroy_Data(m_api, &data);
    // An empty region yields no data set at all; that is not an error.
    if (status != GMT_NOERROR)
        throw std::runtime_error("GMT coast failed for \"" + options + "\"");
    return pieces;
}

} // namespace mapc
