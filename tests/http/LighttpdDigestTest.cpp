// Digest (RFC 7616, SHA-256) and Basic against lighttpd's mod_auth, from recorded exchanges: the
// response we compute for lighttpd's challenge is the one lighttpd accepted, and a replay of its
// challenge is answered so that the register's own check passes; a Cyrillic user name and
// password go out as UTF-8.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <map>
#include <string>

#include "http/Challenge.h"
#include "http/HttpClient.h"
#include "tests/support/RecordingPeer.h"

using namespace korslenta;
using namespace korslenta::testing;
using namespace std::chrono_literals;

namespace {

std::string fixture(const char* name, const char* folder = "lighttpd-digest-sha256") {
    QFile file(QStringLiteral(KORSLENTA_HTTP_FIXTURES "/") + QLatin1String(folder) + u'/' +
               QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("no fixture ") + name);
    return file.readAll().toStdString();
}

// The parameters of the Authorization header of a request.
std::map<std::string, std::string> authorizationOf(const std::string& request) {
    const auto start = request.find("\r\nAuthorization: Digest ");
    const auto end = request.find("\r\n", start + 2);
    const QString value = QString::fromStdString(request.substr(start, end - start));
    std::map<std::string, std::string> parameters;
    static const QRegularExpression parameter(
        QStringLiteral(R"re(([\w*]+)=(?:"([^"]*)"|([^,\s]+)))re"));
    for (auto it = parameter.globalMatch(value); it.hasNext();) {
        const auto m = it.next();
        parameters[m.captured(1).toStdString()] =
            (m.captured(2).isEmpty() ? m.captured(3) : m.captured(2)).toStdString();
    }
    return parameters;
}

// RFC 7616's response for qop "auth", written out here apart from the client's code.
std::string sha256Response(const std::map<std::string, std::string>& a, const std::string& method,
                           const std::string& password) {
    const auto h = [](const std::string& text) {
        return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    };
    const std::string ha1 = h(a.at("username") + ":" + a.at("realm") + ":" + password);
    const std::string ha2 = h(method + ":" + a.at("uri"));
    return h(ha1 + ":" + a.at("nonce") + ":" + a.at("nc") + ":" + a.at("cnonce") + ":" +
             a.at("qop") + ":" + ha2);
}

// What a GET's response was computed from, as an accepted Authorization names it.
DigestInput inputOf(const std::map<std::string, std::string>& accepted, const QString& user,
                    const QString& password) {
    DigestInput in;
    in.username = user;
    in.password = password;
    in.realm = accepted.at("realm");
    in.nonce = accepted.at("nonce");
    in.algorithm = accepted.at("algorithm");
    in.qopAuth = true;
    in.cnonce = accepted.at("cnonce");
    in.nonceCount = std::stoul(accepted.at("nc"), nullptr, 16);
    in.method = QStringLiteral("GET");
    in.uri = QString::fromStdString(accepted.at("uri"));
    return in;
}

}  // namespace

TEST(LighttpdDigest, OurResponseIsTheOneLighttpdAccepted) {
    const auto accepted = authorizationOf(fixture("3-authorized-request.http"));
    ASSERT_EQ(accepted.at("algorithm"), "SHA-256");
    ASSERT_EQ(fixture("4-answer.http").rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    const DigestInput in =
        inputOf(accepted, QString::fromStdString(accepted.at("username")), QStringLiteral("0"));
    EXPECT_EQ(digestResponse(in), accepted.at("response"));
}

TEST(LighttpdDigest, ItsChallengeIsAnsweredWithSha256) {
    RecordingPeer peer;
    peer.script({fixture("2-challenge.http"), fixture("4-answer.http")});
    HttpClient client(1000ms, 1000ms);
    client.setUsername(QStringLiteral("1"));
    client.setPassword(QStringLiteral("0"));
    const QString table = client.getJoiningUtf8Pairs(
        QString::fromStdString("http://" + peer.address() + "/cgi/tbl/PLU"));
    EXPECT_TRUE(table.startsWith(QStringLiteral("[{\"Code\":1,")));

    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto sent = authorizationOf(requests[1].head);
    EXPECT_EQ(sent.at("algorithm"), "SHA-256");
    EXPECT_EQ(sent.at("realm"), "register");
    EXPECT_EQ(sent.at("uri"), "/cgi/tbl/PLU");
    EXPECT_EQ(sent.at("nc"), "00000001");
    EXPECT_EQ(sent.at("response"), sha256Response(sent, "GET", "0"));
}

namespace {

const char kUtf8Folder[] = "lighttpd-utf8-credentials/digest";
const QString kCyrillicUser = QStringLiteral("кассир");
const QString kCyrillicPassword = QStringLiteral("пароль");

RecordingPeer::Request replayed(const char* folder) {
    RecordingPeer peer;
    peer.script({fixture("2-challenge.http", folder), fixture("4-answer.http", folder)});
    HttpClient client(1000ms, 1000ms);
    client.setUsername(kCyrillicUser);
    client.setPassword(kCyrillicPassword);
    const QString table = client.getJoiningUtf8Pairs(
        QString::fromStdString("http://" + peer.address() + "/cgi/tbl/PLU"));
    EXPECT_TRUE(table.contains(QStringLiteral("\"Name\":\"Хлеб\"")));
    const auto requests = peer.requests();
    EXPECT_EQ(requests.size(), 2u);
    return requests.back();
}

}  // namespace

TEST(LighttpdDigest, CyrillicCredentialsGiveTheResponseLighttpdAccepted) {
    const auto accepted = authorizationOf(fixture("3-authorized-request.http", kUtf8Folder));
    ASSERT_EQ(fixture("4-answer.http", kUtf8Folder).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(accepted.at("username*"), "UTF-8''%D0%BA%D0%B0%D1%81%D1%81%D0%B8%D1%80");
    DigestInput in = inputOf(accepted, kCyrillicUser, kCyrillicPassword);
    in.charsetUtf8 = true;
    EXPECT_EQ(digestResponse(in), accepted.at("response"));
    EXPECT_EQ(authorizationOf("\r\nAuthorization: " + digestAuthorization(in).toStdString()),
              accepted);
}

TEST(LighttpdDigest, ItsUtf8ChallengeIsAnsweredWithTheUtf8Credentials) {
    const auto sent = authorizationOf(replayed(kUtf8Folder).head);
    EXPECT_EQ(sent.at("username*"), "UTF-8''%D0%BA%D0%B0%D1%81%D1%81%D0%B8%D1%80");
    EXPECT_EQ(sent.count("username"), 0u);
    std::map<std::string, std::string> hashed = sent;
    hashed["username"] = kCyrillicUser.toStdString();
    EXPECT_EQ(sent.at("response"), sha256Response(hashed, "GET", kCyrillicPassword.toStdString()));
}

TEST(LighttpdBasic, CyrillicCredentialsGoOutAsLighttpdAcceptedThem) {
    const char folder[] = "lighttpd-utf8-credentials/basic";
    const std::string accepted = fixture("3-authorized-request.http", folder);
    ASSERT_EQ(fixture("4-answer.http", folder).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    const std::string header = "\r\nAuthorization: Basic 0LrQsNGB0YHQuNGAOtC/0LDRgNC+0LvRjA==\r\n";
    EXPECT_NE(accepted.find(header), std::string::npos);
    EXPECT_NE(replayed(folder).head.find(header), std::string::npos);
}
