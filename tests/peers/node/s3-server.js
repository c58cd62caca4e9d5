'use strict';
// Starts the fake S3 server s3rver on 127.0.0.1 for the content tests.
//   node s3-server.js <directory> <accessKeyId> <secretKey> [seed.json]
// It registers the key pair, creates the bucket "BVC_ContentDownloads", stores the seed objects (a JSON object of
// key -> Base64 bytes) and prints "listening <port>" once it answers. It stops when its standard input closes,
// on SIGTERM, or after ten minutes at the latest, so a crashed test never leaves it behind.
// The client under test signs with the Date header, which s3rver's own version-2 check leaves out of the string
// it signs, so signatures are not compared here (the tests check them against s3cmd); the key id, the header form
// and the Date's skew are still checked.
const fs = require('fs');
const http = require('http');
const S3rver = require('s3rver');
const { DUMMY_ACCOUNT } = require('s3rver/lib/models/account');

const [directory, accessKeyId, secretKey, seedFile] = process.argv.slice(2);
if (!directory || !accessKeyId || !secretKey) {
  console.error('usage: s3-server.js <directory> <accessKeyId> <secretKey> [seed.json]');
  process.exit(2);
}
DUMMY_ACCOUNT.createKeyPair(accessKeyId, secretKey);

function put(port, key, body) {
  const path = '/BVC_ContentDownloads/' + key.split('/').map(encodeURIComponent).join('/');
  return new Promise((resolve, reject) => {
    const request = http.request(
      {
        host: '127.0.0.1',
        port,
        method: 'PUT',
        path,
        headers: {
          Date: new Date().toUTCString(),
          Authorization: `AWS ${accessKeyId}:seed`,
          'Content-Length': body.length,
        },
      },
      response => {
        response.resume();
        response.on('end', () =>
          response.statusCode === 200 ? resolve() : reject(new Error(`seeding ${key}: ${response.statusCode}`)),
        );
      },
    );
    request.on('error', reject);
    request.end(body);
  });
}

async function main() {
  const server = new S3rver({
    address: '127.0.0.1',
    port: 0,
    silent: true,
    directory,
    allowMismatchedSignatures: true,
    configureBuckets: [{ name: 'BVC_ContentDownloads' }],
  });
  const { port } = await server.run();
  const seeds = seedFile ? JSON.parse(fs.readFileSync(seedFile, 'utf8')) : {};
  // A few requests at a time: listings that span pages need a thousand keys and more.
  const entries = Object.entries(seeds);
  for (let i = 0; i < entries.length; i += 16) {
    await Promise.all(entries.slice(i, i + 16).map(([key, base64]) => put(port, key, Buffer.from(base64, 'base64'))));
  }
  const stop = () => server.close().finally(() => process.exit(0));
  process.stdin.on('end', stop);
  process.stdin.on('error', stop);
  process.stdin.resume();
  process.on('SIGTERM', stop);
  setTimeout(stop, 10 * 60 * 1000).unref();
  process.stdout.write(`listening ${port}\n`);
}

main().catch(error => {
  console.error(error.message);
  process.exit(1);
});
