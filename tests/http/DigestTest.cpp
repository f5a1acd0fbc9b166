#include <gtest/gtest.h>

#include <QRegularExpression>

#include "http/Challenge.h"

using namespace korslenta;

namespace {

DigestInput rfc2617Example() {
    DigestInput in;
    in.username = QStringLiteral("Mufasa");
    in.password = QStringLiteral("Circle Of Life");
    in.realm = "testrealm@host.com";
    in.nonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
    in.algorithm = "MD5";
    in.opaque = "5ccc069c403ebaf9f0171e9517f40e41";
    in.qopAuth = true;
    in.cnonce = "0a4f113b";
    in.nonceCount = 1;
    in.method = QStringLiteral("GET");
    in.uri = QStringLiteral("/dir/index.html");
    return in;
}

TEST(Digest, WorkedExampleOfRfc2617) {
    EXPECT_EQ(digestResponse(rfc2617Example()), "6629fae49393a05397450978507c4ef1");
}

TEST(Digest, AuthorizationValueOrderAndQuoting) {
    EXPECT_EQ(
        digestAuthorization(rfc2617Example()),
        "Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
        "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", algorithm=\"MD5\", uri=\"/dir/index.html\", "
        "qop=\"auth\", nc=00000001, cnonce=\"0a4f113b\", "
        "response=\"6629fae49393a05397450978507c4ef1\", "
        "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"");
}

TEST(Digest, WithoutQopOrOpaqueAndWithSessionHash) {
    DigestInput in = rfc2617Example();
    in.qopAuth = false;
    in.opaque.reset();
    const std::string ha1 = md5Hex("Mufasa:testrealm@host.com:Circle Of Life");
    const std::string ha2 = md5Hex("GET:/dir/index.html");
    EXPECT_EQ(digestResponse(in), md5Hex(ha1 + ":" + in.nonce + ":" + ha2));
    const QString value = digestAuthorization(in);
    EXPECT_FALSE(value.contains(QStringLiteral("qop")));
    EXPECT_FALSE(value.contains(QStringLiteral("opaque")));
    EXPECT_TRUE(value.endsWith(
        QStringLiteral("response=\"%1\"").arg(QString::fromStdString(digestResponse(in)))));

    in.algorithm = "MD5-sess";
    in.qopAuth = true;
    in.nonceCount = 0x1A;
    const std::string sessionHa1 = md5Hex(ha1 + ":" + in.nonce + ":" + in.cnonce);
    EXPECT_EQ(digestResponse(in),
              md5Hex(sessionHa1 + ":" + in.nonce + ":0000001A:" + in.cnonce + ":auth:" + ha2));
    EXPECT_TRUE(digestAuthorization(in).contains(QStringLiteral(", nc=0000001A, ")));
}

TEST(Digest, ChallengeParameters) {
    const Challenge c = Challenge::parse(
        R"(Digest realm="a, \"b\"", nonce="n1", qop="auth,auth-int", algorithm= MD5-sess , stale=FALSE)");
    EXPECT_TRUE(c.isScheme("digest"));
    EXPECT_EQ(c.parameter("realm"), R"(a, \"b\")");
    EXPECT_EQ(c.parameter("nonce"), "n1");
    EXPECT_EQ(c.parameter("algorithm"), "MD5-sess");
    EXPECT_EQ(c.parameter("stale"), "FALSE");
    EXPECT_FALSE(c.parameter("opaque").has_value());
    EXPECT_TRUE(offersQopAuth(*c.parameter("qop")));
    EXPECT_FALSE(offersQopAuth("auth-int"));
}

TEST(Digest, CnonceIsFreshLowerCaseHex) {
    static const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    const std::string first = newCnonce();
    EXPECT_TRUE(hex32.match(QString::fromStdString(first)).hasMatch()) << first;
    EXPECT_NE(first, newCnonce());
}

TEST(Basic, AuthorizationValue) {
    EXPECT_EQ(basicAuthorization(QStringLiteral("Aladdin"), QStringLiteral("open sesame")),
              "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    // RFC 7617, 2.1: the UTF-8 bytes.
    EXPECT_EQ(basicAuthorization(QStringLiteral("test"), QStringLiteral("123\u00A3")),
              "Basic dGVzdDoxMjPCow==");
}

}  // namespace

// RFC 7616, 3.9.1: the same request answered with MD5 and with SHA-256 (the MD5 response as
// corrected in the RFC's errata; the printed one does not follow from its inputs).
TEST(Digest, WorkedExamplesOfRfc7616) {
    DigestInput in;
    in.username = QStringLiteral("Mufasa");
    in.password = QStringLiteral("Circle of Life");
    in.realm = "http-auth@example.org";
    in.nonce = "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v";
    in.qopAuth = true;
    in.cnonce = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";
    in.nonceCount = 1;
    in.method = QStringLiteral("GET");
    in.uri = QStringLiteral("/dir/index.html");
    in.algorithm = "MD5";
    EXPECT_EQ(digestResponse(in), "8ca523f5e9506fed4657c9700eebdbec");
    in.algorithm = "SHA-256";
    EXPECT_EQ(digestResponse(in),
              "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1");
    EXPECT_TRUE(digestAlgorithmKnown("sha-256-SESS"));
    EXPECT_FALSE(digestAlgorithmKnown("SHA-512-256"));
}

// Under charset="UTF-8" a name outside ASCII goes as username* (RFC 7616); without it, as its
// UTF-8 bytes in quotes. A quote or backslash of a name stands behind a backslash.
TEST(Digest, UserNameParameterForEachKindOfName) {
    struct Case {
        QString user;
        bool charsetUtf8;
        QByteArray parameter;
    };
    const Case cases[] = {
        {QStringLiteral("кассир"), true, "username*=UTF-8''%D0%BA%D0%B0%D1%81%D1%81%D0%B8%D1%80, "},
        {QStringLiteral("кассир"), false,
         "username=\"" + QStringLiteral("кассир").toUtf8() + "\", "},
        {QStringLiteral("a\"b\\"), true, "username=\"a\\\"b\\\\\", "},
        {QStringLiteral("1"), true, "username=\"1\", "},
    };
    for (const Case& c : cases) {
        DigestInput in = rfc2617Example();
        in.username = c.user;
        in.charsetUtf8 = c.charsetUtf8;
        EXPECT_TRUE(digestAuthorization(in).toLatin1().startsWith("Digest " + c.parameter))
            << digestAuthorization(in).toStdString();
    }
    DigestInput in = rfc2617Example();
    in.username = QStringLiteral("кассир");
    in.password = QStringLiteral("пароль");
    in.qopAuth = false;
    const std::string ha1 = md5Hex("кассир:testrealm@host.com:пароль");
    EXPECT_EQ(digestResponse(in),
              md5Hex(ha1 + ":" + in.nonce + ":" + md5Hex("GET:/dir/index.html")));
}
