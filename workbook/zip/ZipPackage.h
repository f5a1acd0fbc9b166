// Writes zip packages: the container of the .xlsx the export makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korslenta {

// A zip package built in memory, entry by entry, for a workbook written in one piece.
//
// Invariants: entries are deflated (or stored, when deflating does not make them smaller) as
// they are added, so bytes() always holds complete local entries; the package and each entry
// stay below 4 GiB and 65535 entries, so no ZIP64 record is ever written (older spreadsheet
// programs refuse them) -- add() throws std::length_error before going past that.
class ZipPackage {
public:
    // Appends piece n of an entry's content to `out` (which has room for about the size given).
    using MakePiece = std::function<void(int n, std::string& out)>;

    void add(std::string_view name, std::string_view content);
    // An entry whose content is `pieces` pieces of about `pieceSize` bytes joined in order: each
    // made and deflated on a thread of its own, the deflated pieces joined into one deflate
    // stream. `make` is called from those threads at once. What it throws is thrown here, once
    // every thread has ended.
    void addInPieces(std::string_view name, int pieces, std::size_t pieceSize,
                     const MakePiece& make);
    // The central directory and its end record close the package; the whole file is returned.
    std::string finish();

private:
    struct Entry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint32_t packedSize = 0;
        std::uint32_t size = 0;
        std::uint32_t offset = 0;
        std::uint16_t method = 0;
    };

    // One piece of an entry: its content, its CRC and its deflated form, byte-aligned and not
    // the stream's last unless `last` (empty when it did not fit into its room).
    struct Piece {
        std::string content;
        std::uint32_t crc = 0;
        std::unique_ptr<char[]> packed;  // left uninitialised: only what is written is touched
        std::size_t room = 0;
        std::size_t packedSize = 0;
    };
    // Deflates the content into `packed`, whose room the caller made (from the main heap: a
    // thread's own heap would start on fresh pages).
    static void pack(Piece& piece, bool last);
    void addEntry(std::string_view name, const std::vector<Piece>& pieces);
    void putSharedFields(const Entry& e);

    std::string bytes_;
    std::vector<Entry> entries_;
};

}  // namespace korslenta
