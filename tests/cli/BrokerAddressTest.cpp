#include "cli/MqttPublisher.h"

#include <gtest/gtest.h>

TEST(BrokerAddress, ReadsTheFormsAUserWrites)
{
    struct Case
    {
        const char *url;
        bool tls;
        const char *host;
        int port;
        const char *user;
        const char *prefix;
    };
    const Case cases[] = {
        {"mqtt://localhost/plant", false, "localhost", 1883, "", "plant"},
        {"mqtt://logger@broker.lan:1884/plant/furnace-2/", false, "broker.lan", 1884, "logger",
         "plant/furnace-2"},
        {"mqtts://10.0.0.5", true, "10.0.0.5", 8883, "", "orma"},
        {"mqtt://[::1]:2000/a%20b", false, "::1", 2000, "", "a b"},
    };
    for (const Case &c : cases) {
        QString error;
        const std::optional<BrokerAddress> address =
            ParseBrokerUrl(QString::fromUtf8(c.url), error);
        ASSERT_TRUE(address) << c.url << ": " << error.toStdString();
        EXPECT_EQ(address->tls, c.tls) << c.url;
        EXPECT_EQ(address->host, QString::fromUtf8(c.host)) << c.url;
        EXPECT_EQ(address->port, c.port) << c.url;
        EXPECT_EQ(address->user, QString::fromUtf8(c.user)) << c.url;
        EXPECT_EQ(address->topicPrefix, QString::fromUtf8(c.prefix)) << c.url;
    }
}

TEST(BrokerAddress, RefusesWhatItCannotUseAndAPasswordOnTheCommandLine)
{
    const char *refused[] = {"http://localhost/x",    "localhost/x",   "mqtt:///x",
                             "mqtt://host/a/+/b",     "mqtt://host/#", "mqtt://host/x?y=1",
                             "mqtt://host:notaport/x"};
    for (const char *url : refused) {
        QString error;
        EXPECT_FALSE(ParseBrokerUrl(QString::fromUtf8(url), error)) << url;
        EXPECT_FALSE(error.isEmpty()) << url;
    }
    QString error;
    EXPECT_FALSE(ParseBrokerUrl(QStringLiteral("mqtt://logger:secret@host/x"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("--password-file")));
    EXPECT_FALSE(error.contains(QStringLiteral("secret")));
}
