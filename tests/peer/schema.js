'use strict';
// The schema of the development server, written from the operations the client sends.
// Later work adds its types and root fields here; resolvers live in resolvers.js.

const typeDefs = /* GraphQL */ `
  scalar JSON
  scalar JSONObject
  scalar DateTime2
  scalar FileUpload

  enum OrderDirection { ASC DESC }
  enum MediaField { id index date }

  input PaginationInput { page: Int, take: Int }
  input RangeInput { from: DateTime2, to: DateTime2 }

  type MediaFile {
    id: Int!
    fieldname: String!
    filename: String!
    type: String!
    path: String
    mimetype: String!
    size: Int!
    owner: String
    entityRef: Int
    idRef: Int
    index: Int
  }
  input MediaFilterInput { entityRef: Int, fieldname: String }
  input MediaOrderInput { sortType: OrderDirection, field: MediaField }
  input CreateMediaDto {
    id: Int, fieldname: String!, filename: String, type: String, path: String,
    mimetype: String, size: Int, entityRef: Int, idRef: Int, index: Int
  }
  input UpdateMediaDto {
    id: Int!, fieldname: String, filename: String, type: String, path: String,
    mimetype: String, size: Int, entityRef: Int, idRef: Int, index: Int
  }

  type Chat { id: Int!, type: Int, createdAt: DateTime2, status: Int, titel: String }
  type ChatMessage {
    id: Int!, chatId: Int, senderId: Int, type: Int, body: JSONObject, createdAt: DateTime2
  }

  type NamedRef { id: Int!, name: String }
  type OrderLineProduct { id: Int!, name: String!, code: String }
  type OrderLineOrder {
    id: Int!, date: DateTime2!, customerRef: Int, customer: NamedRef, type: Int!,
    visitorRef: Int, Visitor: NamedRef, orderstatus: NamedRef
  }
  type OrderLine {
    id: Int!, quantity: Float!, per: Float!, productRef: Int!, discount: Float, sum: Float!,
    unitName: String!, description: String, unitRatio: Float!, sellPrice: Float!,
    visitorPrice: Float, profit: Float!, product: OrderLineProduct, order: OrderLineOrder
  }
  input OrderItemFilterInput {
    range: RangeInput, customerId: Int, aggregation: Int, factorType: [Int!], productId: Int,
    visitorId: Int, factorIds: [Int!]
  }
  input SortInput { sortType: OrderDirection }

  type StatisticsItem { type: Int!, value: Float, valueStr: String, count: Int }
  input StatisticsFilterInput {
    range: RangeInput, customerRef: Int, visitorRef: Int, productRef: Int, type: Int,
    types: [String!]
  }

  type Query {
    health: String
    appinfo(type: String!): JSON
    files(pagination: PaginationInput, filter: MediaFilterInput,
          orderby: MediaOrderInput): [MediaFile!]
    OrderItem(filter: OrderItemFilterInput, pagination: PaginationInput,
              orderby: SortInput): [OrderLine!]
    Statistics(filter: StatisticsFilterInput!): [StatisticsItem!]
  }

  type Mutation {
    fileUpdate(updateMediaData: UpdateMediaDto!): MediaFile
    fileRemove(id: Int!): MediaFile
    uploadAvatar(file: FileUpload!, mediaData: CreateMediaDto!): MediaFile
    uploadGallery(file: FileUpload!, mediaData: CreateMediaDto!): MediaFile
    uploadPhoto(file: FileUpload!, mediaData: CreateMediaDto!): MediaFile
  }

  type Subscription {
    ChatAdded: Chat
    ChatMessageAdded: ChatMessage
  }
`;

// Root fields that answer without a signed-in session.
const publicFields = new Set(['health', 'appinfo', 'login', 'register']);

module.exports = { typeDefs, publicFields };
