// The collection document, byte for byte as vantrel writes it.
#include "core/RedfishCollections.h"

#include "core/OutputResult.h"
#include "core/TargetVocabulary.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// The text goes through the same toJsonText() that OutputResultTest checks, so layout and escaping
// follow its rules. The root starts as null and holds just what toJson() sets.
std::string textOf(const RedfishCollections& document) {
    Json::Value root;
    document.toJson(root);
    return toJsonText(root);
}

// Members starts as an empty string, not an empty array, and is the only key written when nothing
// has been set.
TEST(RedfishCollections, UntouchedDocumentCarriesAnEmptyMembersString) {
    EXPECT_EQ(textOf(RedfishCollections()), "{\n\t\"Members\" : \"\"\n}");
}

TEST(RedfishCollections, HeaderOfATargetTypeWithEmptyMembers) {
    RedfishCollections document;
    // Type 7 is the "user" row, the one whose id lies below AccountService.
    const CollectionHeader& header = collectionInfo(7);
    document.odataId = header.odataId;
    document.odataType = header.odataType;
    document.id = header.id;
    document.name = header.name;
    // An empty collection needs this array set explicitly; without it the default would be written
    // as "" instead of [].
    document.members = Json::Value(Json::arrayValue);
    EXPECT_EQ(textOf(document),
              "{\n"
              "\t\"@odata.id\" : \"/DASH/v1/AccountService/ManagerAccountCollection\",\n"
              "\t\"@odata.type\" : \"#ManagerAccountCollection.v1_0_0.ManagerAccountCollection\",\n"
              "\t\"Id\" : \"ManagerAccountCollection\",\n"
              "\t\"Members\" : [],\n"
              "\t\"Name\" : \"Manager Account Collection\"\n"
              "}");
}

TEST(RedfishCollections, EveryKeyWithNestedMembers) {
    RedfishCollections document;
    document.odataContext = "ctx";
    document.odataEtag = "W/1";
    document.odataId = "/DASH/v1/FanCollection";
    document.odataType = "#FanCollection.v1_0_0.FanCollection";
    document.description = "d";
    document.id = "FanCollection";
    // The count is held as text and is therefore written in quotes, unlike the number in Speed
    // below.
    document.membersCount = "2";
    document.membersNextLink = "/next";
    document.name = "Fan Collection";
    document.oem = "o";
    Json::Value first;
    first["@odata.id"] = "/DASH/v1/FanCollection/Fan/0";
    first["Speed"] = 1200;
    document.members = Json::Value(Json::arrayValue);
    document.members.append(first);
    // An element without members stays in the array as {}, so its place is not lost.
    document.members.append(Json::Value(Json::objectValue));
    EXPECT_EQ(textOf(document),
              "{\n"
              "\t\"@odata.context\" : \"ctx\",\n"
              "\t\"@odata.etag\" : \"W/1\",\n"
              "\t\"@odata.id\" : \"/DASH/v1/FanCollection\",\n"
              "\t\"@odata.type\" : \"#FanCollection.v1_0_0.FanCollection\",\n"
              "\t\"Description\" : \"d\",\n"
              "\t\"Id\" : \"FanCollection\",\n"
              "\t\"Members\" : \n"
              "\t[\n"
              "\t\t{\n"
              "\t\t\t\"@odata.id\" : \"/DASH/v1/FanCollection/Fan/0\",\n"
              "\t\t\t\"Speed\" : 1200\n"
              "\t\t},\n"
              "\t\t{}\n"
              "\t],\n"
              "\t\"Members@odata.count\" : \"2\",\n"
              "\t\"Members@odata.nextLink\" : \"/next\",\n"
              "\t\"Name\" : \"Fan Collection\",\n"
              "\t\"Oem\" : \"o\"\n"
              "}");
}

// A null value differs from the default empty string: it drops the Members key altogether, while
// the other keys are still written.
TEST(RedfishCollections, NullMembersAreLeftOut) {
    RedfishCollections document;
    document.members = Json::Value();
    document.name = "n";
    EXPECT_EQ(textOf(document), "{\n\t\"Name\" : \"n\"\n}");
}

}  // namespace
}  // namespace vantrel
