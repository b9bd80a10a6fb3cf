"""Requests that fail, servers that are down, and certificates that are wrong."""

import asyncio
import gzip
import json
import socket
import struct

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
            (OK + b"X-Padding: %b\r\n" % (b"x" * 1000) * 400 + b"\r\n{}", "EMSGSIZE: Header larger than 300 KiB"),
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


class KeptServer:
    """Answers each GET with a reply that names it, and keeps the connection for the next one."""

    def __init__(self, tls=None, status=200, tail=b""):
        self.tls, self.status, self.tail = tls, status, tail
        self.connections, self.requests = [], 0

    async def start(self):
        self.server = await asyncio.start_server(self.serve, "127.0.0.1", 0, ssl=self.tls)
        self.url = f"{'https' if self.tls else 'http'}://localhost:{self.server.sockets[0].getsockname()[1]}/v1"

    async def stop(self):
        for _, writer in self.connections:
            if not writer.transport.is_closing():
                writer.transport.abort()
        self.server.close()
        await self.server.wait_closed()

    async def serve(self, reader, writer):
        self.connections.append((reader, writer))
        try:
            while await reader.readuntil(b"\r\n\r\n"):
                self.requests += 1
                writer.write(reply(self.status, str(self.requests)) + self.tail)
        except (asyncio.IncompleteReadError, ConnectionError):
            writer.close()

    async def leave(self, way):
        """Leaves the newest connection as a server may, while no request is out on it."""
        _, writer = self.connections[-1]
        unasked = {"unasked reply": reply(200, "unasked"), "body after a 204": reply(200, "unasked"),
                   "408 and close": TIMEOUT_408}.get(way)
        if unasked:
            writer.write(unasked)
            await writer.drain()
        if way == "reset":
            writer.get_extra_info("socket").setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        if way in ("408 and close", "close", "reset"):
            writer.transport.abort()
            await writer.wait_closed()


def entry_of(read):
    answer = read.get("answer")
    return answer.get("entry") if isinstance(answer, dict) else None


TAILED = ("204 with a body", "a reply and one more")  # In the same write as the reply.
TIMEOUT_408 = b"HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"


def reply(status, id):
    if status == 204:
        return b"HTTP/1.1 204 No Content\r\n\r\n"
    body = json.dumps({"resultCode": "SUCCESS", "result": [{"id": id}]}).encode()
    return b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n%b" % (len(body), body)


class KeptConnections(NetworkTest):
    async def test_each_request_gets_its_own_reply_however_the_server_leaves_a_kept_connection(self):
        tls, pem = self.certificate("localhost")
        # libcurl drops what it read past the end of a reply, and may then keep the connection.
        for way, connections in [("kept", 1), ("unasked reply", 3), ("408 and close", 3), ("body after a 204", 3),
                                 ("204 with a body", None), ("a reply and one more", None), ("close", 3),
                                 ("reset", 3)]:
            for secure in (False, True):
                with self.subTest(way=way, tls=secure):
                    server = KeptServer(tls=tls if secure else None, status=204 if "204" in way else 200,
                                        tail=reply(200, "unasked") if way in TAILED else b"")
                    await server.start()
                    self.addAsyncCleanup(server.stop)
                    console = await self.attached(server.url, "--ca-file", pem)
                    for number in ["1", "2", "3"]:
                        read = await console.call("getAddressBookEntries")
                        own = {"id": number} if server.status == 200 else None
                        self.assertEqual((read["result"], entry_of(read)), (0, own))
                        await server.leave(way)
                    self.assertEqual(server.requests, 3)
                    if connections:
                        self.assertEqual(len(server.connections), connections)
