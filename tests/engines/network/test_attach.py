"""A whole attach, with the discovery of the SIP proxy."""

import asyncio

from harness import PATIENCE, NetworkTest
from pbx import PASSWORD, USER

NAPTR, SRV = 35, 33


def dns_name(*labels):
    return b"".join(bytes([len(label)]) + label for label in labels) + b"\0"


def srv(priority, port, *labels):
    return priority.to_bytes(2, "big") + b"\0\0" + port.to_bytes(2, "big") + dns_name(*labels)


def naptr(order, *labels):
    return order.to_bytes(2, "big") + b"\0\x0a\x01S\x08SIPS+D2T\0" + dns_name(*labels)


class DnsServer(asyncio.DatagramProtocol):
    """Answers from a table by name and type, with labels that may hold any byte, and with nothing otherwise."""

    def __init__(self, answers):
        self.answers = answers

    def connection_made(self, transport):
        self.transport = transport

    def datagram_received(self, query, address):
        question_end = query.index(b"\0", 12) + 5
        name, position = [], 12
        while query[position]:
            name.append(query[position + 1:position + 1 + query[position]].decode())
            position += 1 + query[position]
        records = self.answers.get((".".join(name), int.from_bytes(query[question_end - 4:question_end - 2], "big")), [])
        answers = b"".join(b"\xc0\x0c" + query[question_end - 4:question_end] + b"\0\0\0\x3c"
                           + len(record).to_bytes(2, "big") + record for record in records)
        header = query[:2] + b"\x81\x80\0\x01" + len(records).to_bytes(2, "big") + b"\0\0\0\0"
        self.transport.sendto(header + query[12:question_end] + answers, address)


class Attach(NetworkTest):
    async def attach(self, dns_server, dns_port, *options, **keys):
        tls, pem = self.certificate("localhost")
        pbx = await self.start_pbx(tls=tls, host="localhost")
        provisioning = {"PROVISIONING_URL": pbx.url, "SIPURI": "201@pbx.test", "PWD": "SECRET-sip",
                        "OUTBOUND_PROXY_NAPTR": "voice.test", "OUTBOUND_PROXY_HOST": "main.voice.test", **keys}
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

    async def test_a_target_that_is_no_host_name_is_passed_over(self):
        transport, _ = await asyncio.get_running_loop().create_datagram_endpoint(
            lambda: DnsServer({
                ("voice.test", NAPTR): [naptr(10, b"_sips", b"_tcp", b"voice test"),
                                        naptr(20, b"_sips", b"_tcp", b"voice", b"test")],
                ("_sips._tcp.voice.test", SRV): [srv(10, 5061, b"a>b<c", b"d;transport=udp", b"e f@g:1"),
                                                 srv(20, 5062, b"main", b"voice", b"test")],
            }), local_addr=("127.0.0.1", 0))
        self.addCleanup(transport.close)
        for keys in [{}, {"OUTBOUND_PROXY_NAPTR": "", "OUTBOUND_PROXY_DNSSRV": "_sips._tcp.voice.test"}]:
            with self.subTest(keys=keys):
                console = await self.attach("127.0.0.1", transport.get_extra_info("sockname")[1], **keys)
                async with asyncio.timeout(PATIENCE):
                    while "sipProxySRV_1" not in (server := await console.section("server")):
                        console.send(advance=20)
                self.assertEqual(server["sipProxySRV_1"],
                                 "_sips._tcp.voice.test. 3600 IN SRV 20 0 5062 main.voice.test.")
                self.assertNotIn("sipProxySRV_2", server)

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
