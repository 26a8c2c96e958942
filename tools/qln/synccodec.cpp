/*
 * Turns one vCard into a listing record, and a record back into a whole card or the lines of one
 * field. Reading runs the import parser on the card, takes the one row it made and decodes that to
 * a plain record, with the card line each field came from. Writing splits the plain record into
 * UTF-8 fields and hands them to the export code.
 */
#include "synccodec.h"

#include "importrows.h"
#include "refusal.h"
#include "vcardin.h"
#include "vcardout.h"

#include "shared/codepage.h"
#include "store/listformat.h"

#include <array>

namespace qln {

namespace {

// The eight fields of a plain record, trimmed, in UTF-8.
std::array<std::string, store::FieldCount> Utf8Fields(const char* plain) {
    std::array<std::string, store::FieldCount> out;
    const store::ListingFields fields =
        store::FieldsOf(std::string(plain, static_cast<std::size_t>(store::RecordSize)));
    for (int f = 0; f < store::FieldCount; ++f)
        out[f] = shared::CodePageToUtf8(fields.values[f]);
    return out;
}

CardFields Views(const std::array<std::string, store::FieldCount>& texts) {
    CardFields views;
    for (int f = 0; f < store::FieldCount; ++f)
        views[f] = texts[f];
    return views;
}

VcardVersion VersionOf(listsync::CardVersion v) {
    return v == listsync::CardVersion::V4 ? VcardVersion::V4 : VcardVersion::V3;
}

} // namespace

bool ImportExportCodec::Read(const std::string& card, listsync::CardListing& out,
                             std::string& why) {
    try {
        std::vector<CardSources> sources;
        NewRows rows = ParseVcards(card, "card", NameCase::Capitals, &sources);
        // The parser adds one entry to sources for each row it keeps, so a single row also means
        // that sources[0] exists.
        if (rows.Size() != 1) {
            why = rows.Size() == 0 ? "it holds no card" : "it holds more than one card";
            return false;
        }
        std::string stored;
        rows.AppendRecord(0, stored);
        out.plain = store::DecodeRecord(stored);
        out.lines = sources[0];
        return true;
    } catch (const Refusal& e) {
        // "card card 1 (line 5): why" as the import says it of a file.
        std::string text = e.what();
        const std::size_t line = text.find("(line ");
        const std::size_t close = text.find("): ", line);
        if (line != std::string::npos && close != std::string::npos)
            text = text.substr(line + 1, close - line - 1) + ": " + text.substr(close + 3);
        else if (text.rfind("card ", 0) == 0)
            text = text.substr(5);
        why = text;
        return false;
    }
}

std::string ImportExportCodec::Card(const char* plain, listsync::CardVersion version,
                                    const std::string& uid) {
    std::string out;
    // The array from Utf8Fields is a temporary that lives until this whole call ends, so what
    // Views makes of it may point into its texts.
    AppendCard(Views(Utf8Fields(plain)), VersionOf(version), uid, out);
    return out;
}

std::string ImportExportCodec::Properties(const char* plain, listsync::CardVersion version,
                                          store::Field f) {
    std::string out;
    // The mask has the bit of f alone: the phone, field 2, gives 4.
    AppendListingProperties(Views(Utf8Fields(plain)), VersionOf(version), out, 1u << f);
    return out;
}

} // namespace qln
