// Loading the simulator's fixture format and turning its rows into native
// CIM values, paths and instances.
#include "cim/core/testing/FixtureRepository.h"

#include "wsman/CIMArray.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIDateTime.h"
#include "wsman/cmpi/CMPIValueText.h"
#include "wsman/PelkError.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace pelk::testing {

namespace {

// Fixture JSON becomes a class table and a flat list of stored rows, and rows are turned into
// native CIM objects when a caller asks for them. Type names declared in the classes drive each
// conversion: a property's type is looked up through the superclass chain, then toValue builds the
// matching value and calls itself for arrays and, through toPath, for references. Identity rests
// on key texts, worked out when a row is added and compared when a path is looked up. Classes must
// therefore be loaded before rows, since the key names and types come from them.
const std::map<std::string, CMPIType> kScalarTypes = {
    {"string", CMPI_string}, {"boolean", CMPI_boolean}, {"char16", CMPI_char16}, {"datetime", CMPI_dateTime},
    {"uint8", CMPI_uint8},   {"uint16", CMPI_uint16},   {"uint32", CMPI_uint32}, {"uint64", CMPI_uint64},
    {"sint8", CMPI_sint8},   {"sint16", CMPI_sint16},   {"sint32", CMPI_sint32}, {"sint64", CMPI_sint64},
    {"real32", CMPI_real32}, {"real64", CMPI_real64},   {"instance", CMPI_string}};

// Any type name that begins with "ref" counts as a reference, whatever follows the prefix. A name
// missing from the table falls back to string, so an unfamiliar declaration still yields a value
// instead of an error.
CMPIType scalarType(const std::string& type)
{
    if (type.rfind("ref", 0) == 0) {
        return CMPI_ref;
    }
    auto found = kScalarTypes.find(type);
    return found == kScalarTypes.end() ? CMPI_string : found->second;
}

// "2024-05-02T09:15:00Z" (or a CIM text as it is) as a 25-character CIM date-time.
std::string cimDateTime(const std::string& text)
{
    if (text.size() == 25) {
        return text;
    }
    std::string digits;
    // Keeps the digits of the first 19 characters: "2024-05-02T09:15:00Z" gives "20240502091500",
    // with the trailing Z cut off before the loop.
    for (char c : text.substr(0, 19)) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    // Pads a shorter text with zeros, so "2024-05-02" ends up as "20240502000000". Fourteen digits
    // plus the 11-character suffix make the 25 characters of the CIM form.
    digits.resize(14, '0');
    return digits + ".000000+000";
}

// JsonCpp's accessors throw when the JSON value can't be converted or doesn't fit the C++ type
// asked for. For 8- and 16-bit types the range is checked at 32 bits and the cast then narrows, so
// 300 declared as uint8 is stored as 44.
CCIMData numberValue(CMPIType type, const Json::Value& json)
{
    CMPIValue value;
    switch (type) {
    case CMPI_boolean:
        value.boolean = json.asBool() ? 1 : 0;
        break;
    case CMPI_real32:
        value.real32 = json.asFloat();
        break;
    case CMPI_real64:
        value.real64 = json.asDouble();
        break;
    case CMPI_sint8:
    case CMPI_sint16:
    case CMPI_sint32:
    case CMPI_sint64:
        value.sint64 = json.asInt64();
        if (type == CMPI_sint8) value.sint8 = static_cast<std::int8_t>(json.asInt());
        if (type == CMPI_sint16) value.sint16 = static_cast<std::int16_t>(json.asInt());
        if (type == CMPI_sint32) value.sint32 = json.asInt();
        break;
    case CMPI_uint8:
        value.uint8 = static_cast<std::uint8_t>(json.asUInt());
        break;
    case CMPI_uint16:
    case CMPI_char16:
        value.uint16 = static_cast<std::uint16_t>(json.asUInt());
        break;
    case CMPI_uint32:
        value.uint32 = json.asUInt();
        break;
    // Reached by uint64, the one type toValue sends here that has no case of its own.
    default:
        value.uint64 = json.asUInt64();
        break;
    }
    return CCIMData(value, type, true);
}

}  // namespace

FixtureRepository FixtureRepository::fromFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read fixture " + path);
    }
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!Json::parseFromStream(builder, in, &root, &errors)) {
        throw std::runtime_error("bad fixture " + path + ": " + errors);
    }
    return fromJson(root);
}

FixtureRepository FixtureRepository::fromJson(const Json::Value& root)
{
    FixtureRepository repository;
    // Reading through the const root gives a null value for a missing section, and a null has no
    // member names, so a fixture without "classes" or "namespaces" loads as empty for that part.
    const Json::Value& classes = root["classes"];
    for (const std::string& name : classes.getMemberNames()) {
        const Json::Value& declared = classes[name];
        FixtureClass cls;
        cls.superclass = declared.get("superclass", "").asString();
        cls.association = declared.get("association", false).asBool();
        for (const Json::Value& key : declared["keys"]) {
            cls.keys.push_back(key.asString());
        }
        const Json::Value& properties = declared["properties"];
        for (const std::string& property : properties.getMemberNames()) {
            cls.properties[property] = properties[property].asString();
        }
        repository.classes_[name] = std::move(cls);
    }
    const Json::Value& namespaces = root["namespaces"];
    for (const std::string& nameSpace : namespaces.getMemberNames()) {
        const Json::Value& perClass = namespaces[nameSpace];
        for (const std::string& className : perClass.getMemberNames()) {
            for (const Json::Value& row : perClass[className]) {
                // Goes through add() so that the key texts are filled in; the empty braces are
                // just a placeholder for them.
                repository.add(FixtureInstance{nameSpace, className, row, {}});
            }
        }
    }
    return repository;
}

bool FixtureRepository::isA(const std::string& className, const std::string& ancestor) const
{
    // The name is compared before it is looked up, so a class the fixture doesn't declare is still
    // itself. The walk ends at an empty superclass or at a name that isn't declared, and an empty
    // className is false at once.
    for (std::string current = className; !current.empty();) {
        if (current == ancestor) {
            return true;
        }
        auto found = classes_.find(current);
        current = found == classes_.end() ? std::string() : found->second.superclass;
    }
    return false;
}

std::optional<std::string> FixtureRepository::propertyType(const std::string& className,
                                                           const std::string& name) const
{
    // The nearest declaration wins: a subclass that declares a property again hides the type given
    // by its superclass.
    for (std::string current = className; !current.empty();) {
        auto found = classes_.find(current);
        if (found == classes_.end()) {
            break;
        }
        auto property = found->second.properties.find(name);
        if (property != found->second.properties.end()) {
            return property->second;
        }
        current = found->second.superclass;
    }
    return std::nullopt;
}

std::vector<std::string> FixtureRepository::keyNames(const std::string& className) const
{
    for (std::string current = className; !current.empty();) {
        auto found = classes_.find(current);
        if (found == classes_.end()) {
            break;
        }
        // Key lists are not merged along the chain. A class that names keys of its own replaces
        // the inherited list, and one with none takes the list of its nearest ancestor that has
        // some.
        if (!found->second.keys.empty()) {
            return found->second.keys;
        }
        current = found->second.superclass;
    }
    return {};
}

std::vector<FixtureInstance*> FixtureRepository::instancesOf(const std::string& nameSpace,
                                                             const std::string& className)
{
    std::vector<FixtureInstance*> found;
    for (auto& instance : instances_) {
        // An empty class name selects everything in the namespace. The namespace has to match
        // exactly here, while find() takes an empty one as a wildcard.
        if (instance->nameSpace == nameSpace && (className.empty() || isA(instance->className, className))) {
            found.push_back(instance.get());
        }
    }
    return found;
}

FixtureInstance* FixtureRepository::find(const CCIMObjectPath& path)
{
    const std::string className = path.getClassName();
    const std::string nameSpace = path.getNameSpace();
    const auto keys = keyTextsOf(path);
    for (auto& instance : instances_) {
        // Relatedness is tested both ways because a path may name a superclass of the stored
        // class, as a reference typed to a base class does, or a subclass of it.
        bool related = isA(instance->className, className) || isA(className, instance->className);
        bool sameSpace = nameSpace.empty() || nameSpace == instance->nameSpace;
        // The two maps must be equal, so a path with a key too few or too many doesn't match. The
        // first stored match is returned.
        if (related && sameSpace && instance->keyTexts == keys) {
            return instance.get();
        }
    }
    return nullptr;
}

FixtureInstance& FixtureRepository::add(FixtureInstance instance)
{
    // Each instance has its own heap allocation, so pointers and references handed out stay valid
    // while the vector grows. They end when remove() destroys that instance.
    auto stored = std::make_unique<FixtureInstance>(std::move(instance));
    stored->keyTexts = keyTextsOf(pathOf(*stored));
    instances_.push_back(std::move(stored));
    return *instances_.back();
}

void FixtureRepository::remove(const FixtureInstance* instance)
{
    // Matches by address, not by keys; a pointer that isn't stored here removes nothing.
    std::erase_if(instances_, [instance](const auto& stored) { return stored.get() == instance; });
}

CCIMObjectPath FixtureRepository::pathOf(const FixtureInstance& instance) const
{
    CCIMObjectPath path(instance.nameSpace, instance.className);
    for (const std::string& key : keyNames(instance.className)) {
        const Json::Value& value = instance.row[key];
        // A key that is absent from the row reads as null too, and both are left out of the path
        // rather than added as an empty key.
        if (value.isNull()) {
            continue;
        }
        path.addKey(key, toValue(propertyType(instance.className, key).value_or("string"), value, instance.nameSpace));
    }
    return path;
}

CCIMInstance FixtureRepository::toInstance(const FixtureInstance& instance,
                                           const std::vector<std::string>& properties) const
{
    // The keys reach the result through its path, which is why the loop below passes over them
    // even when the caller lists them.
    CCIMInstance result(pathOf(instance));
    const auto keys = keyNames(instance.className);
    // Only names present in the row are considered, so a requested property that the row lacks is
    // not added to the result.
    for (const std::string& name : instance.row.getMemberNames()) {
        bool isKey = std::find(keys.begin(), keys.end(), name) != keys.end();
        bool listed = properties.empty() || std::find(properties.begin(), properties.end(), name) != properties.end();
        if (isKey || !listed) {
            continue;
        }
        const Json::Value& value = instance.row[name];
        const std::string type = propertyType(instance.className, name).value_or("string");
        if (value.isNull()) {
            // A JSON null still has to appear as a property, so it is set natively with no value
            // but with its declared type.
            CMPIStatus rc = result.native()->setProperty(name.c_str(), nullptr, scalarType(type));
            checkStatus(rc);
            continue;
        }
        result.setProperty(name, toValue(type, value, instance.nameSpace));
    }
    return result;
}

CCIMData FixtureRepository::toValue(const std::string& type, const Json::Value& value,
                                    const std::string& nameSpace) const
{
    // "uint16[]" is split into the element type "uint16", and every element goes through this same
    // function. The size test makes sure something is left before the brackets.
    if (type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0) {
        const std::string elementType = type.substr(0, type.size() - 2);
        CCIMArray array = newCMPIArray(scalarType(elementType), value.size());
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            CCIMData element = toValue(elementType, value[i], nameSpace);
            checkStatus(array.array()->setElementAt(i, element.valuePtr(), element.getType()));
        }
        return CCIMData::fromArray(array);
    }
    const CMPIType cimType = scalarType(type);
    if (cimType == CMPI_ref) {
        return CCIMData::fromObjectPath(toPath(value, nameSpace));
    }
    if (cimType == CMPI_dateTime) {
        CMPIStatus rc;
        auto dateTime = CMNewDateTimeFromChars(cimDateTime(value.asString()).c_str(), &rc);
        checkStatus(rc);
        CMPIValue native;
        // release() detaches the date-time from the local pointer, which would otherwise still
        // hold it when the scope ends.
        native.dateTime = dateTime.release();
        return CCIMData(native, CMPI_dateTime, true);
    }
    if (cimType == CMPI_string) {
        // Anything that isn't a JSON string is kept as its JSON text; this is how a property of
        // type "instance" carries an embedded object.
        return CCIMData::fromString(value.isString() ? value.asString() : value.toStyledString());
    }
    return numberValue(cimType, value);
}

CCIMObjectPath FixtureRepository::toPath(const Json::Value& reference, const std::string& nameSpace) const
{
    const std::string className = reference["class"].asString();
    const std::string pathSpace = reference.get("namespace", nameSpace).asString();
    CCIMObjectPath path(pathSpace, className);
    const Json::Value& keys = reference["keys"];
    for (const std::string& key : keys.getMemberNames()) {
        const Json::Value& value = keys[key];
        // An object used as a key value is itself a reference, whatever type is declared, and
        // leads back here through toValue. Its own "namespace" falls back to the one of the
        // enclosing path.
        std::string type = value.isObject() ? "ref" : propertyType(className, key).value_or("string");
        path.addKey(key, toValue(type, value, pathSpace));
    }
    return path;
}

Json::Value FixtureRepository::toJson(const CCIMData& value)
{
    const CMPIType type = value.getType();
    if (isArrayType(type)) {
        Json::Value list(Json::arrayValue);
        for (const std::string& text : value.toStringVector()) {
            list.append(text);
        }
        return list;
    }
    switch (type) {
    case CMPI_string:
        return value.toString();
    case CMPI_boolean:
        return value.getValue().boolean != 0;
    case CMPI_uint16:
        return value.getValue().uint16;
    case CMPI_sint32:
        return value.getValue().sint32;
    case CMPI_uint32:
        return value.getValue().uint32;
    case CMPI_uint64:
        return Json::UInt64(value.getValue().uint64);
    default:
        // Types without a case above, such as date-times and references, are stored in their text
        // form.
        return valueToText(CMPIData{type, CMPI_goodValue, value.getValue()});
    }
}

// Stored instances and looked-up paths both pass through this function, which is what makes their
// keys comparable. The map drops the order of the keys, and a key's type takes no part beyond its
// effect on the text.
std::map<std::string, std::string> FixtureRepository::keyTextsOf(const CCIMObjectPath& path)
{
    std::map<std::string, std::string> texts;
    CMPIStatus rc;
    const CMPICount count = path.native()->getKeyCount(&rc);
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        CCIMPropertyValue key = path.getKeyAt(i, name);
        texts[name] = valueToText(CMPIData{key.data().getType(), key.state(), key.data().getValue()});
    }
    return texts;
}

}  // namespace pelk::testing
