"""The websocket channel of the monitors."""

import json
import time

from aiohttp import WSCloseCode, WSMsgType
from harness import SLOW_PATIENCE, NetworkTest, auth_cookie
from pbx import BASIC, TOKEN, never, raw

EVENTS = {"events": [{"name": "CTI_CALL_DIALOG", "dialogId": "d1", "number": "202", "status": "RINGING"},
                     {"name": "ACD_CALL", "callId": "c1", "acdId": 7, "state": "QUEUED"}]}


class Channels(NetworkTest):
    async def monitoring(self, pbx, *options, **settings):
        """A queue monitor, which the pong to its own ping confirms."""
        console = await self.attached(pbx.url, *options, **{"wsServerUrl": pbx.channel_url, **settings})
        monitor = console.start("monitorCallQueue", queueId=7)
        confirmed = await console.expect("result", id=monitor)
        self.assertEqual((confirmed["result"], confirmed.get("answer", {}).get("connection")), (0, "established"))
        return console, monitor

    async def test_two_monitors_share_a_channel_through_a_restart_of_the_server(self):
        tls, pem = self.certificate("localhost")
        pbx = await self.start_pbx(tls=tls, host="localhost")
        console, queue = await self.monitoring(pbx, "--ca-file", pem, identification=auth_cookie(TOKEN))
        calls = console.start("monitorCalls", stack="REST")

        async def both_get_their_events(filters):
            await self.eventually(lambda: pbx.filters() == filters)
            [channel] = pbx.channels
            await channel.send_str("no JSON")
            await channel.send_json(EVENTS | {"padding": "x" * 300_000})
            await console.expect(id=calls, progress="Ringing")
            await console.expect(id=queue, progress="Queued")

        await both_get_their_events([["ACD"], ["ACD", "CTI"]])
        await pbx.stop()
        await console.expect(id=calls, progress="MonitorLost")
        await pbx.start()
        await console.expect(id=calls, progress="MonitorActive")
        await both_get_their_events([["ACD", "CTI"]])
        pings = [json.loads(frame.data) for frame in pbx.frames if frame.type == WSMsgType.PING]
        self.assertEqual([ping["connection"] for ping in pings], ["established"])
        self.assertEqual(set(pbx.authorizations()), {None})

        console.send(cancel=queue)
        console.send(cancel=calls)
        await self.eventually(lambda: pbx.channels[0].close_code == WSCloseCode.OK)

    async def test_opens_with_digest_or_retained_credentials(self):
        revoked = auth_cookie("SECRET-revoked")
        for scheme, identification in [("Digest", {}), ("Digest", revoked), ("Basic", revoked)]:
            with self.subTest(scheme=scheme, retained=bool(identification)):
                pbx = await self.start_pbx(digest=scheme == "Digest")
                await self.monitoring(pbx, restAuthMethod=scheme, identification=identification)
                self.assertEqual([text and text.split()[0] for text in pbx.authorizations()], [None, scheme])
                self.assertEqual(BASIC.split()[1] in str(pbx.authorizations()), scheme == "Basic")

    async def test_opens_at_the_second_url(self):
        pbx = await self.start_pbx()
        await self.monitoring(pbx, wsServerUrl=f"ws://127.0.0.1:{self.refusing_port()}", wsServerUrl2=pbx.channel_url)

    async def test_an_opening_that_fails_is_the_result(self):
        pbx = await self.start_pbx(digest=True)
        for password, handler, result in [
            ({"password": "SECRET-wrong"}, never, "401 Unauthorized"),
            ({}, raw(b"HTTP/1.1 503 Busy\r\n\r\nlater"), "503 Busy"),
            ({}, raw(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"), "EPROTO: Status 200 and no upgrade"),
            ({}, raw(b""), "ECONNRESET: Connection lost"),
            ({}, never, "ETIMEDOUT: Timed out"),
        ]:
            pbx.routes["events"] = handler
            console = await self.attached(pbx.url, "--timeout", 1500, identification=password, restAuthMethod="Digest",
                                          wsServerUrl=pbx.channel_url)
            self.assertEqual(await console.result("monitorCalls", stack="REST"), result)

    async def test_messages_that_pile_up_lose_the_channel(self):
        pbx = await self.start_pbx()
        pbx.routes["events"] = never
        console = await self.attached(pbx.url, wsServerUrl=pbx.channel_url)
        first = console.start("monitorCallQueue", queueId=7)
        # Each modify changes the filter, as one that changes nothing sends nothing.
        for turn in range(1024):
            console.start("modifyCallQueueMonitor", queueId=7, **({"QueueID": 8} if turn % 2 == 0 else {}))
        self.assertEqual((await console.expect("result", id=first))["result"], "ENOBUFS: Too many messages waiting")

    async def test_the_keep_alive_notices_a_silent_server(self):
        pbx = await self.start_pbx()
        console, monitor = await self.monitoring(pbx, "--timeout", 1500, wsKeepAlive=1)
        await self.eventually(lambda: sum(frame.type == WSMsgType.PING and not frame.data for frame in pbx.frames) > 1)
        self.assertEqual(len(pbx.channels), 1)
        pbx.answers_pings = False
        lost = await console.expect(id=monitor, progress="MonitorLost")
        self.assertEqual(lost["information"]["status"], "ETIMEDOUT: Timed out")

    async def test_the_pong_to_each_ping_is_awaited_for_the_time_out(self):
        pbx = await self.start_pbx()
        pbx.answers_pings = False
        console = await self.attached(pbx.url, "--timeout", 1500, wsServerUrl=pbx.channel_url, wsKeepAlive=600)
        start = time.monotonic()
        monitor = await console.expect("result", id=console.start("monitorCallQueue", queueId=7))
        self.assertEqual(monitor["result"], "ETIMEDOUT: Timed out")
        self.assertLess(time.monotonic() - start, 10)
        self.assertEqual([frame.type for frame in pbx.frames], [WSMsgType.TEXT, WSMsgType.PING])

    async def test_a_close_by_the_server_and_an_oversized_message_are_losses(self):
        pbx = await self.start_pbx()
        console, monitor = await self.monitoring(pbx)
        await pbx.channels[0].close()
        lost = await console.expect(id=monitor, progress="MonitorLost")
        self.assertEqual(lost["information"]["status"], "ECONNRESET: Closed by the server")

        await console.expect(id=monitor, progress="MonitorActive")
        pbx.runner.server.connections[-1].transport.write(b"\x81\x7f" + ((64 << 20) + 1).to_bytes(8, "big"))
        lost = await console.expect(id=monitor, progress="MonitorLost")
        self.assertEqual(lost["information"]["status"], "EMSGSIZE: Larger than 64 MiB")

        await console.expect(id=monitor, progress="MonitorActive")
        console.patience = SLOW_PATIENCE
        await pbx.channels[-1].send_str('{"events":[' + "0," * 6_000_000 + "0]}")
        lost = await console.expect(id=monitor, progress="MonitorLost")
        self.assertEqual(lost["information"]["status"], "EMSGSIZE: Too many JSON values")
