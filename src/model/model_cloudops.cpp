// The cloud operations: upload or update of the model, job run, model synchronisation and job
// query, each one HTTP exchange (model/cloudhttp.h) with a JSON body, and the reply reading they
// share.
//
// A reply the client cannot use is the service's fault, not the library's: it fails with 48 and
// leaves the model and its cloud settings as they were.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <new>
#include <string>

#include "model/cloudhttp.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "read/problemfile.h"
#include "tools/exc.h"
#include "tools/excinfo.h"
#include "tools/gzip.h"
#include "tools/utf.h"
#include "write/problemfile.h"

namespace tvo {

namespace {

typedef rapidjson::Writer<rapidjson::StringBuffer> JsonWriter;

void ErrorLine(Log& log, int level, const wchar_t* line) {
    if (level > 1) log.Logs(TvoStrError, LogSrcGeneral, false) << line << std::endl;
}

void JsonString(JsonWriter& w, const std::string& text) {
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// The body as it goes out: the JSON text, gzip-compressed when asked.
std::string RequestBody(const rapidjson::StringBuffer& json, bool gzip) {
    if (!gzip) return std::string(json.GetString(), json.GetSize());
    std::string body;
    GzipCompressChars(json.GetString(), body);
    return body;
}

// The reply reading: the content type must name JSON, the body must be one JSON object or array;
// then checks(document). A failure from the parse on is followed by the line saying the reply
// could not be read; whatever the reply holds, it fails as a network error (48).
template <class Checks>
void ReadCloudReply(Log& log, int level, CloudExchange& exchange, const wchar_t* parseErrorLine,
                    Checks&& checks) {
    const std::string type = exchange.ContentType();
    if (type.find("json") == std::string::npos) {
        if (level > 1)
            log.Logs(TvoStrError, LogSrcGeneral, false)
                << L"Expected JSON format returned from server : " << CloudTextForLog(type) << std::endl;
        TVO_THROW(TvoRetHTTPUnkown);
    }
    if (level > 8)
        log.Logs(TvoStrInfo, LogSrcGeneral, false)
            << L"Response Content Type = " << CloudTextForLog(type) << std::endl;
    const std::string body = exchange.ReadBody();
    if (level > 8) {
        log.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Response body : " << std::endl;
        log.Logs(TvoStrInfo, LogSrcGeneral, false) << CloudTextForLog(body) << std::endl;
    }
    const wchar_t* const unreadable = L"Error occured reading the JSON response from the server";
    try {
        rapidjson::Document doc;
        // Parsed iteratively, so deep nesting cannot exhaust the stack; a NUL would end the text early.
        bool valid = body.find('\0') == std::string::npos;
        if (valid) {
            doc.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(body.c_str());
            valid = !doc.HasParseError() && (doc.IsObject() || doc.IsArray());
        }
        if (!valid) {
            ErrorLine(log, level, parseErrorLine);
            TVO_THROW(TvoRetHTTPUnkown);
        }
        checks(static_cast<const rapidjson::Document&>(doc));
    } catch (const Exc&) {
        ErrorLine(log, level, unreadable);
        throw;
    } catch (const std::bad_alloc&) {
        ErrorLine(log, level, unreadable);
        throw;
    } catch (const std::exception&) {
        ErrorLine(log, level, unreadable);
        TVO_THROW(TvoRetHTTPUnkown);
    }
}

// The reply's "ModelID": an integer in the int range. A document without it fails, with its own
// line when missingLine.
int ReplyModelId(Log& log, int level, const rapidjson::Document& doc, bool missingLine) {
    if (!doc.IsObject() || !doc.HasMember("ModelID")) {
        if (missingLine) ErrorLine(log, level, L"Expected ModelID returned from server");
        TVO_THROW(TvoRetHTTPUnkown);
    }
    const rapidjson::Value& id = doc["ModelID"];
    // Only a number written without fraction and exponent parses as an int.
    if (!id.IsInt()) {
        ErrorLine(log, level, L"Expected ModelID returned from server as a number");
        TVO_THROW(TvoRetHTTPUnkown);
    }
    return id.GetInt();
}

// The stored-model id an operation needs: one set before (an error line and 48 otherwise).
void RequireModelId(Log& log, int level, int modelId) {
    if (modelId < 0) {
        ErrorLine(log, level, L"ModelId for instance is unset");
        TVO_THROW(TvoRetHTTPUnkown);
    }
}

// One request; a failed exchange raises its code.
void Send(CloudExchange& exchange, const std::string& body) {
    const int code = exchange.Exchange(body);
    if (code != TvoRetOk) TVO_THROW(code);
}

// Sends body and reads the "ModelID" of the reply, logged as the new stored-model id.
int ExchangeForModelId(Log& log, int level, CloudExchange& exchange, const std::string& body,
                       const wchar_t* parseErrorLine) {
    Send(exchange, body);
    int id = -1;
    ReadCloudReply(log, level, exchange, parseErrorLine,
                   [&](const rapidjson::Document& doc) { id = ReplyModelId(log, level, doc, true); });
    log.Logs(TvoStrInfo, LogSrcGeneral, false) << L"ModelID : " << id << std::endl;
    return id;
}

}  // namespace

void Model::CloudRequireSettings(bool capitalised) {
    const int level = CloudLogLevel();
    if (cloudserver_.empty()) {
        ErrorLine(tools_, level,
                  capitalised ? L"Http address of cloud server is unset"
                              : L"http address of cloud server is unset");
        TVO_THROW(TvoRetHTTPUnkown);
    }
    if (cloudkey_.empty()) {
        ErrorLine(tools_, level,
                  capitalised ? L"Apikey for cloud server is unset" : L"apikey for cloud server is unset");
        TVO_THROW(TvoRetHTTPUnkown);
    }
}

std::string Model::CloudProblemName() {
    if (probname_.empty()) return "cloud-problem";
    std::string name;
    TvoToUtf8(probname_, name);
    return name;
}

void Model::CloudUpload() {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] {
            const BusyMark busy(*this);
            const int level = CloudLogLevel();
            const bool gzip = prmint_.GetElem(TvoPrmIntCloudUseHTTPGzip).Get(ParamCur) == 1;
            CloudRequireSettings(false);
            const bool update =
                cloudmodelid_ >= 0 &&
                prmint_.GetElem(TvoPrmIntCloudModelMethod).Get(ParamCur) == TvoCloudMethodKeepModel;
            const CloudSettings settings{cloudserver_, cloudkey_,
                                         prmint_.GetElem(TvoPrmIntCloudUseHTTPS).Get(ParamCur) == 1, level};
            CloudExchange exchange(
                tools_, settings,
                {update ? "PUT" : "POST", update ? "/api/Model/Update" : "/api/Model/Upload", gzip});

            if (level > 1)
                tools_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Write problem to string" << std::endl;
            std::string contents;
            {
                std::wstring text;
                WriteProblemString(*this, tools_, text, TvoCompressionTypeNone, TvoEncodingTypeBase64,
                                   TvoProblemFormatMps, false);
                TvoToUtf8(text, contents);
            }
            const std::string name = CloudProblemName();
            rapidjson::StringBuffer json;
            {
                JsonWriter w(json);
                w.StartObject();
                w.Key("Name");
                JsonString(w, name);
                if (update) {
                    w.Key("ModelID");
                    w.Int(cloudmodelid_);
                }
                w.Key("ModelFileContents");
                JsonString(w, contents);
                w.Key("ModelFileName");
                JsonString(w, name + ".mps");
                w.EndObject();
            }
            std::string().swap(contents);
            if (update) {
                Send(exchange, RequestBody(json, gzip));
                return;
            }
            cloudmodelid_ = ExchangeForModelId(tools_, level, exchange, RequestBody(json, gzip),
                                               L"JSON parsing error in response TvoCloudUpdate()");
        });
}

void Model::CloudRun() {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] {
            const BusyMark busy(*this);
            const int level = CloudLogLevel();
            CloudRequireSettings(true);
            RequireModelId(tools_, level, cloudmodelid_);
            // What the client knows of the stored model: it never asks the service, so the
            // name stays empty and the counts 0.
            char name[1] = {'\0'};
            int cons = 0;
            int vars = 0;
            long long nz = 0;
            try {
                CloudGetModelInfo(cloudmodelid_, name, &cons, &vars, &nz);
            } catch (const Exc& e) {
                if (e.code_ == TvoRetHTTP404) {
                    tools_.Logs(TvoStrError, LogSrcGeneral, false)
                        << L"Could not access the model with id : " << cloudmodelid_ << std::endl;
                    throw;
                }
                // Not knowing the stored model does not stop the job; running out of memory or
                // an internal error does.
                if (e.code_ == TvoRetSpace || e.code_ == TvoRetPosBug) throw;
            }
            tools_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"CloudRun   : " << std::endl;
            tools_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"" << std::endl;
            tools_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Model id   : " << cloudmodelid_ << std::endl;
            tools_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"- Name     : " << name << std::endl;
            tools_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"- Cons     : " << cons << std::endl;
            tools_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"- vars     : " << vars << std::endl;
            tools_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"- Nz       : " << nz << std::endl;
            if (cloudagents_.empty()) {
                tools_.Logs(TvoStrError, LogSrcGeneral, false)
                    << L"No agents available on server" << std::endl;
                TVO_THROW(TvoRetCloudNoAgents);
            }
            const bool gzip = prmint_.GetElem(TvoPrmIntCloudUseHTTPGzip).Get(ParamCur) == 1;
            const CloudSettings settings{cloudserver_, cloudkey_,
                                         prmint_.GetElem(TvoPrmIntCloudUseHTTPS).Get(ParamCur) == 1, level};
            CloudExchange exchange(tools_, settings, {"POST", "/api/Model/Job/Create", gzip});
            rapidjson::StringBuffer json;
            {
                JsonWriter w(json);
                w.StartObject();
                w.Key("Name");
                JsonString(w, CloudProblemName());
                w.Key("Tasks");
                w.StartObject();
                w.EndObject();
                w.Key("Strategy");
                w.String("SolveAll");
                w.EndObject();
            }
            cloudmodelid_ = ExchangeForModelId(tools_, level, exchange, RequestBody(json, gzip),
                                               L"JSON parsing error in response TvoCloudRun()");
        });
}

void Model::CloudSync() {
    Guard(
        TVO_GUARD_SITE, GuardSizeAfter, [](bool) {},
        [&] {
            const BusyMark busy(*this);
            const int level = CloudLogLevel();
            CloudRequireSettings(true);
            RequireModelId(tools_, level, cloudmodelid_);
            const CloudSettings settings{cloudserver_, cloudkey_,
                                         prmint_.GetElem(TvoPrmIntCloudUseHTTPS).Get(ParamCur) == 1, level};
            CloudExchange exchange(
                tools_, settings,
                {"GET", "/api/Model/GetModelContentsById/" + std::to_string(cloudmodelid_), false});
            Send(exchange, std::string());
            ReadCloudReply(tools_, level, exchange, L"JSON parsing error in response TvoCloudSync()",
                           [&](const rapidjson::Document& doc) {
                               if (!doc.IsObject() || !doc.HasMember("ModelFileContents")) {
                                   ErrorLine(tools_, level,
                                             L"Expected ModelFileContents returned from server");
                                   TVO_THROW(TvoRetHTTPUnkown);
                               }
                               const rapidjson::Value& contents = doc["ModelFileContents"];
                               if (!contents.IsString()) {
                                   ErrorLine(tools_, level,
                                             L"Expected ModelFileContents returned from server as a string");
                                   TVO_THROW(TvoRetHTTPUnkown);
                               }
                               // An empty text is no model: a read error of the MPS text it stands for, not
                               // the reader's refusal of a missing argument.
                               if (contents.GetStringLength() == 0) TVO_THROW(TvoRetReadMpsFile);
                               // The read empties the model before it knows whether the service's
                               // text is good: the text is first read quietly into a scratch model
                               // with this model's settings (errors still logged here), so a bad one
                               // fails with the read's code and leaves the model as it was.
                               {
                                   Model scratch(env_);
                                   scratch.prmint_.CopyValues(prmint_);
                                   scratch.prmdb_.CopyValues(prmdb_);
                                   std::wstring text;
                                   TvoFromUtf8(std::string(contents.GetString()), text);
                                   ReadProblemString(scratch, tools_, text.c_str(), TvoCompressionTypeNone,
                                                     TvoEncodingTypeBase64, TvoProblemFormatMps, true);
                               }
                               ReadStringProblem(contents.GetString(), TvoCompressionTypeNone,
                                                 TvoEncodingTypeBase64, TvoProblemFormatMps);
                           });
        });
}

void Model::CloudOptimize() {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] {
            const BusyMark busy(*this);
            CloudUpload();
            CloudRun();
        });
}

void Model::CloudQuery(TvoCloudStatus*) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] {
            const BusyMark busy(*this);
            const int level = CloudLogLevel();
            const bool gzip = prmint_.GetElem(TvoPrmIntCloudUseHTTPGzip).Get(ParamCur) == 1;
            CloudRequireSettings(false);
            if (cloudjobid_ < 0) {
                ErrorLine(tools_, level, L"jobid for cloud server is unset");
                TVO_THROW(TvoRetHTTPUnkown);
            }
            const CloudSettings settings{cloudserver_, cloudkey_,
                                         prmint_.GetElem(TvoPrmIntCloudUseHTTPS).Get(ParamCur) == 1, level};
            CloudExchange exchange(tools_, settings, {"POST", "/api/Job/Status", gzip});
            rapidjson::StringBuffer json;
            {
                JsonWriter w(json);
                w.StartObject();
                w.Key("ModelID");
                w.Int(cloudmodelid_);
                w.EndObject();
            }
            Send(exchange, RequestBody(json, gzip));
            ReadCloudReply(tools_, level, exchange, L"JSON parsing error in response TvoCloudQuery()",
                           [&](const rapidjson::Document& doc) { ReplyModelId(tools_, level, doc, false); });
        });
}

}  // namespace tvo
