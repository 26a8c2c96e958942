// A listing's change written into the server's card: only the properties of
// the fields that changed are replaced; every other line stays as it was.
#include "sync/cardmerge.h"

#include "qln/synccodec.h"
#include "support/scopedcodepage.h"

#include <gtest/gtest.h>

namespace {

// The card is put together from these pieces, so each expected result can swap one piece and
// repeat the others unchanged.
const std::string Head = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:abc\r\n";
const std::string Name = "FN:Dr. Ann Lee\r\nN:Lee;Ann;;Dr.;\r\n";
const std::string Org = "ORG:Acme;Sales\r\n";
// The value is folded: the line starting with a space continues the one before. It has to come
// through with the fold in the same place.
const std::string Photo = "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAA\r\n AAQABAAD\r\n";
// The second number is marked PREF and is the one the listing takes as its phone, although another
// stands before it.
const std::string Tels = "TEL;TYPE=HOME:555-0001\r\nTEL;TYPE=CELL,PREF:555-0002\r\n"
                         "TEL;TYPE=FAX:555-0003\r\n";
// ADR and LABEL state the same address twice, so a change of the address has to replace both.
const std::string Adr =
    "ADR;TYPE=HOME:;;1 High St;Town;;12345;\r\nLABEL:1 High St\\nTown 12345\r\n";
const std::string Mail = "EMAIL:ann@one.example\r\nEMAIL:ann@two.example\r\n";
const std::string End = "END:VCARD\r\n";

TEST(CardMerge, ReplacesOnlyThePropertiesOfTheFieldsThatChanged) {
    testsupport::ScopedCodePage page(1252);
    qln::ImportExportCodec codec;
    const std::string card = Head + Name + Org + Photo + Tels + Adr + Mail + End;
    listsync::CardListing read;
    std::string why;
    ASSERT_TRUE(codec.Read(card, read, why)) << why;
    // The card has no CATEGORIES, so the type comes from ORG, its two parts joined by a comma. One
    // case below depends on this.
    ASSERT_EQ(store::FieldOf(read.plain, store::Type), "Acme, Sales");
    ASSERT_EQ(store::FieldOf(read.plain, store::Phone), "555-0002");

    struct Case {
        const char* what;
        store::Field field;
        std::string value;
        std::string card; // the merged card
    };
    // A replaced property stays at the place of the old one, while one the card lacked goes in
    // just before END:VCARD.
    const Case cases[] = {
        {"the phone: the preferred number's line, its other numbers as they were", store::Phone,
         "555-0999",
         Head + Name + Org + Photo +
             "TEL;TYPE=HOME:555-0001\r\nTEL;TYPE=WORK,VOICE,PREF:555-0999\r\n"
             "TEL;TYPE=FAX:555-0003\r\n" +
             Adr + Mail + End},
        {"an e-mail address cleared: the first goes, the second stays", store::Email, "",
         Head + Name + Org + Photo + Tels + Adr + "EMAIL:ann@two.example\r\n" + End},
        {"a type where the card had it from ORG: categories before the end, ORG stays", store::Type,
         "Plumbers",
         Head + Name + Org + Photo + Tels + Adr + Mail + "CATEGORIES:Plumbers\r\n" + End},
        {"the address: ADR and its LABEL", store::Address, "2 Low Rd",
         Head + Name + Org + Photo + Tels + "ADR:;;2 Low Rd;;;;\r\nLABEL:2 Low Rd\r\n" + Mail +
             End},
        {"the name: FN and N", store::Name, "LEE, ANN",
         Head + "FN:LEE\\, ANN\r\nN:LEE;ANN;;;\r\n" + Org + Photo + Tels + Adr + Mail + End},
        {"a website the card did not have", store::Website, "ann.example",
         Head + Name + Org + Photo + Tels + Adr + Mail + "URL:ann.example\r\n" + End},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the fields as read and changes just one, so any other
        // difference in the merged card is an error of the merge.
        store::ListingFields fields = store::FieldsOf(read.plain);
        fields.values[c.field] = c.value;
        const std::string plain = store::BuildPlainRecord(fields, 2);
        // The merge gets the original card, the listing read from it and the edited record;
        // comparing the last two shows which field changed.
        EXPECT_EQ(listsync::MergeListing(card, read, plain.data(), codec), c.card);
    }
    // Nothing changed: the card byte for byte.
    EXPECT_EQ(listsync::MergeListing(card, read, read.plain.data(), codec), card);
    EXPECT_EQ(listsync::UidOf(card), "abc");
    EXPECT_EQ(listsync::VersionOf(card), listsync::CardVersion::V3);
}

} // namespace
