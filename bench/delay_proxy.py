#!/usr/bin/env python3
"""A slow link for the benchmarks: a loopback TCP proxy that holds every chunk for the given
time in each direction, so a round trip through it costs twice that.

    delay_proxy.py UPSTREAM ONE_WAY_MS

UPSTREAM is host:port, or the path of a Unix socket (a server's /dir/.s.PGSQL.5432).
Listens on a free port of 127.0.0.1 and prints it on the first line of its output; runs
until its standard input is closed (the benchmark that started it ends).
"""

import asyncio
import socket
import sys


async def pump(reader, writer, delay):
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def deliver():
        while True:
            due, data = await queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if not data:
                break
            writer.write(data)
            await writer.drain()
        writer.close()

    sender = asyncio.create_task(deliver())
    try:
        while True:
            data = await reader.read(1 << 16)
            queue.put_nowait((loop.time() + delay, data))
            if not data:
                break
    except ConnectionError:
        queue.put_nowait((loop.time(), b""))
    await sender


async def main():
    upstream, delay = sys.argv[1], float(sys.argv[2]) / 1000.0

    async def connect():
        if upstream.startswith("/"):
            return await asyncio.open_unix_connection(upstream)
        host, port = upstream.rsplit(":", 1)
        return await asyncio.open_connection(host, int(port))

    async def serve(client_reader, client_writer):
        client_writer.get_extra_info("socket").setsockopt(
            socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            server_reader, server_writer = await connect()
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(pump(client_reader, server_writer, delay),
                             pump(server_reader, client_writer, delay),
                             return_exceptions=True)

    server = await asyncio.start_server(serve, "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    loop = asyncio.get_running_loop()
    # The benchmark closes our standard input when it ends: so do we.
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


if __name__ == "__main__":
    asyncio.run(main())
