// The commands of qln. Texts arrive in UTF-8 and are kept in the system
// code page inside; every command either does its whole work or throws Refusal (bad
// input) or platform::FileError, leaving the list file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qln {

// How a name given to add or import is stored: in the capitals of the
// program's name edit (as its Add dialog stores it), or as it is given.
enum class NameCase { Capitals, AsGiven };

// What add and import do with what the list cannot take as it is given.
// Without cut or skip, a value longer than its field, or a character the code
// page cannot hold, refuses the listing (and the whole import).
struct RowRules {
    NameCase nameCase = NameCase::Capitals;
    // A value longer than its field is cut to the field's width (never
    // through a two-byte character), and the values cut are counted.
    bool cut = false;
    // Import: a row or card that holds a character the code page cannot
    // hold, or (unless cut) a value longer than its field, is left out and
    // named on standard error.
    bool skip = false;
};

// Writes a blank list file; refuses an existing file.
void NewList(const std::string& file);
// Adds one listing as the program's Add command does; returns its number.
// With rules.cut, a value longer than its field is cut and said so on
// standard error.
int32_t AddListing(const std::string& file, const std::vector<std::string>& values,
                   const RowRules& rules = {});
// Removes listing n, given as typed.
void DeleteListing(const std::string& file, const std::string& n);
// Writes every listing to standard output: as CSV, as CSV for reading in a
// spreadsheet (a byte-order mark first, formulas kept from running), or as
// vCards of 4.0 or 3.0.
enum class ExportFormat { Csv, Spreadsheet, Vcard, Vcard3 };
void ExportList(const std::string& file, ExportFormat format);
// Adds every row of a CSV file or every card of a vCard file (told apart by
// their content); the result equals adding them one by one, refusals
// included. Refuses a list out of name order or with a name that begins with
// a space. The rows are read as they come and sorted in runs of runBytes of
// memory, so that an import of any size takes about as much.
void ImportFile(const std::string& file, const std::string& path, const RowRules& rules = {},
                std::size_t runBytes = std::size_t{16} << 20);
// Prints the listings that hold every criterion given (options --name ..
// --notes), letters a..z of either case, as CSV with their record numbers.
void SearchListings(const std::string& file, const std::map<std::string, std::string>& options);
// The same for the listings whose phone number holds digits exactly.
void ReverseLookup(const std::string& file, const std::string& digits);
// Prints the problems of a list file; returns how many there are.
std::size_t CheckListFile(const std::string& file);

// Helpers shared by the commands.
// A UTF-8 text in the code page, or Refusal naming what it is.
std::string ToBytes(const std::string& utf8, const std::string& what);
// Why a value of field f, bytes long in the code page, is refused:
// "the email is 57 bytes in Windows-1252, longer than its field of 40".
std::string LongerThanItsField(int f, std::size_t bytes);
// Says on standard error how many values were cut to their fields, if any.
void SayCut(int64_t values);
// The number of listings of a list file; Refusal when it is no list.
int32_t CountListings(const std::string& file);
// All of bytes to standard output.
void WriteOut(const std::string& bytes);
// A UTF-8 text with its control characters (C0, DEL and C1) and backslashes
// escaped, for messages that show texts from files or arguments.
std::string Printable(const std::string& utf8);
// Set once a command's change is in its file: from then on no failure may
// say that nothing changed.
void MarkChanged();
bool ChangeMade();

} // namespace qln
