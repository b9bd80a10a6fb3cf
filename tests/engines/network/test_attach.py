"""A whole attach, with the discovery of the SIP proxy."""

import asyncio

from harness import PATIENCE, NetworkTest
from pbx import PASSWORD, USER


class Attach(NetworkTest):
    async def attach(self, dns_server, dns_port, *options):
        tls, pem = self.certificate("localhost")
        pbx = await self.start_pbx(tls=tls, host="localhost")
        provisioning = {"PROVISIONING_URL": pbx.url, "SIPURI": "201@pbx.test", "PWD": "SECRET-sip",
                        "OUTBOUND_PROXY_NAPTR": "voice.test", "OUTBOUND_PROXY_HOST": "main.voice.test"}
        pbx.routes |= {
            "settings/softclient/Fendral": [{"name": name, "value": value} for name, value in provisioning.items()],
            "system/server": {"buildVersion": "7.8.0.1"},
            "user/ann": {"id": 42, "lastName": "Archer", "sipUri": "201@pbx.test", "domainId": 3},
            "domain/3": {"id": 3, "name": "pbx.test"},
        }
        console = await self.start_console("--ca-file", pem, *options)
        id = console.start(
            "attach", identification={"username": USER, "provname": USER, "domain": "pbx.test", "password": PASSWORD},
            server={"restServer": "localhost", "restServerUrl": pbx.url, "dnsServer": dns_server,
                    "dnsServerPort": dns_port})
        attached = await console.expect("result", id=id)
        self.assertEqual(attached["result"], 0)
        self.assertNotIn("failure", attached["answer"])
        self.assertEqual((await console.section("user"))["lastName"], "Archer")
        return console

    async def test_attaches_over_https_and_discovers_the_proxies(self):
        port = await self.start_dnsmasq(
            "--naptr-record=voice.test,20,10,S,SIP+D2U,,_sip._udp.voice.test",
            "--naptr-record=voice.test,10,10,S,SIPS+D2T,,_sips._tcp.voice.test",
            "--srv-host=_sips._tcp.voice.test,spare.voice.test,5062,20,0",
            "--srv-host=_sips._tcp.voice.test,main.voice.test,5061,10,5",
            "--host-record=main.voice.test,127.0.0.5")
        for dns_server in ["127.0.0.1", "localhost"]:
            with self.subTest(dns_server=dns_server):
                console = await self.attach(dns_server, port)
                async with asyncio.timeout(PATIENCE):
                    while "sipProxySRV_1" not in (server := await console.section("server")):
                        console.send(advance=20)
                self.assertEqual([server["sipProxySRV_1"], server["sipProxySRV_2"]],
                                 ["_sips._tcp.voice.test. 3600 IN SRV 10 5 5061 main.voice.test.",
                                  "_sips._tcp.voice.test. 3600 IN SRV 20 0 5062 spare.voice.test."])
