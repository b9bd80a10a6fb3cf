"""Requests that fail, servers that are down, and certificates that are wrong."""

import gzip

from aiohttp import web
from harness import SLOW_PATIENCE, NetworkTest
from pbx import never, raw

OK = b"HTTP/1.1 200 OK\r\n"
LIMIT = 64 << 20
LOST, INVALID, TOO_LARGE = "ECONNRESET: Connection lost", "EBADMSG: Invalid answer", "EMSGSIZE: Larger than 64 MiB"


class Failures(NetworkTest):
    async def test_every_bad_reply_ends_its_request_with_an_error(self):
        pbx, elsewhere = await self.start_pbx(), await self.start_pbx()
        console = await self.attached(pbx.url)
        for reply, result in [
            (b"", LOST),
            (OK + b"Server: pbx\r\nContent-Le", LOST),
            (OK + b'Content-Length: 99\r\n\r\n{"resultCode":"SUCCESS"}', LOST),
            (OK + b'\r\n{"resultCode":"SUCCESS","result":[', INVALID),
            (OK + b"\r\n", INVALID),
            (OK + b'\r\n"SUCCESS"', INVALID),
            (OK + b'\r\n{"resultCode":"PARTIAL","result":[]}', INVALID),
            (OK + b"Content-Length: %d\r\n\r\n" % (LIMIT + 1), TOO_LARGE),
            (OK + b"Content-Encoding: gzip\r\n\r\n" + gzip.compress(b" " * LIMIT + b"{}", 1), TOO_LARGE),
            (OK + b"X-Padding: " + b"x" * (50 << 20) + b"\r\n\r\n{}", "EMSGSIZE: Header line longer than 100 KiB"),
            (b"HTTP/1.1 302 Found\r\nLocation: %b\r\n\r\n" % elsewhere.url.encode(), "302 Found"),
            (b"HTTP/1.1 403 Forbidden\r\nReason: ACCOUNT_LOCKED\r\n\r\n", "ACCOUNT_LOCKED"),
            (b'HTTP/1.1 400 Bad\r\n\r\n{"resultCode":"INVALID","hint":"no such book"}', "INVALID - no such book"),
            (b'HTTP/1.1 500 Broken\r\n\r\n{"resultCode":"SUCCESS"}', "500 Broken"),
        ]:
            with self.subTest(reply=reply[:80]):
                pbx.routes["user/ann/ab"] = raw(reply)
                self.assertEqual(await console.result("getAddressBookEntries"), result)
        self.assertEqual(elsewhere.requests, [])

    async def test_an_answer_of_too_many_values_is_refused(self):
        pbx = await self.start_pbx()
        console = await self.attached(pbx.url)
        console.patience = SLOW_PATIENCE
        pbx.routes["user/ann/ab"] = raw(OK + b'\r\n{"resultCode":"SUCCESS","result":[' + b"0," * 6_000_000 + b"0]}")
        self.assertEqual(await console.result("getAddressBookEntries"), "EMSGSIZE: Too many JSON values")

    async def test_a_trailer_is_no_status_line(self):
        pbx = await self.start_pbx()
        console = await self.attached(pbx.url)
        body = b'{"resultCode":"SUCCESS","result":[{"id":1}]}'
        chunked = OK + b"Transfer-Encoding: chunked\r\n\r\n%x\r\n%b\r\n0\r\n" % (len(body), body)
        for trailer, result, entry in [(b"HTTP/1.1 500: Broken", 0, {"id": "1"}),
                                       (b"HTTP/1.1 200 OK", "EPROTO: Weird server reply", None)]:
            with self.subTest(trailer=trailer):
                pbx.routes["user/ann/ab"] = raw(chunked + trailer + b"\r\n\r\n")
                read = await console.call("getAddressBookEntries")
                self.assertEqual((read["result"], read.get("answer", {}).get("entry")), (result, entry))

    async def test_a_server_that_is_not_there(self):
        for url, result in [(f"http://127.0.0.1:{self.refusing_port()}/v1", "ECONNREFUSED: Connection refused"),
                            ("file:///etc/v1", "ConnectionError")]:
            console = await self.attached(url)
            self.assertEqual(await console.result("getAddressBookEntries"), result)

    async def test_a_silent_server_times_out_and_holds_nothing_up(self):
        pbx = await self.start_pbx()
        pbx.routes["ums/1"] = never
        console = await self.attached(pbx.url, "--timeout", 2000)
        slow = console.start("readUmsMessage", id=1)
        quick = await console.call("getAddressBookEntries")
        late = await console.expect("result", id=slow)
        self.assertEqual((quick["result"], late["result"]), (0, "ETIMEDOUT: Timed out"))
        self.assertLess(quick["at"], late["at"])

    async def test_checks_the_certificate_and_its_name(self):
        right, wrong = self.certificate("localhost"), self.certificate("other.test")
        refused = "EPROTO: Certificate refused"
        for (tls, pem), trusted, check, result in [(right, True, "true", 0), (right, False, "", refused),
                                                   (wrong, True, "true", refused), (wrong, False, "false", 0)]:
            with self.subTest(certificate=pem.name, trusted=trusted, check=check):
                pbx = await self.start_pbx(tls=tls, host="localhost")
                console = await self.attached(pbx.url, *(["--ca-file", pem] if trusted else []), restServerCert=check,
                                              wsServerUrl=pbx.channel_url)
                self.assertEqual(await console.result("getAddressBookEntries"), result)
                monitor = await console.expect("result", id=console.start("monitorCallQueue", queueId=7))
                self.assertEqual(monitor["result"], result)
                self.assertEqual(len(pbx.requests), 2 if result == 0 else 0)


class FailOver(NetworkTest):
    async def asyncSetUp(self):
        await super().asyncSetUp()
        self.first, self.second = await self.start_pbx(), await self.start_pbx(host="localhost")

    async def test_moves_to_the_second_url_and_stays_there_while_it_serves(self):
        console = await self.attached(self.first.url, restServerUrl2=self.second.url)
        self.first.routes["user/ann/ab"] = raw(b"")
        for _ in range(2):
            self.assertEqual(await console.result("getAddressBookEntries"), 0)
        self.assertEqual((await console.section("server"))["restServerFirst"], "2")
        self.assertEqual((len(self.first.requests), len(self.second.requests)), (1, 2))

        self.first.routes["user/ann/ab"] = []
        await self.second.stop()
        self.assertEqual(await console.result("getAddressBookEntries"), 0)
        self.assertEqual((await console.section("server"))["restServerFirst"], "1")

    async def test_a_change_moves_on_only_when_it_never_arrived(self):
        async def deleted(request):
            return web.Response(status=204)

        console = await self.attached(self.first.url, restServerUrl2=self.second.url)
        self.first.routes["ums/1"], self.second.routes["ums/1"] = raw(b""), deleted
        await console.call("getAddressBookEntries")  # It leaves a connection that a careless client would retry on.
        self.assertEqual(await console.result("deleteUmsMessage", id=1), LOST)
        self.assertEqual([request.method for request in self.first.requests + self.second.requests], ["GET", "DELETE"])

        await self.first.stop()
        self.assertEqual(await console.result("deleteUmsMessage", id=1), 0)
        self.assertEqual([request.method for request in self.second.requests], ["DELETE"])
